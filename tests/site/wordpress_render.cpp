#include "wordpress_render.h"

#include <QRegularExpression>
#include <QStringList>

namespace WordPressRender {

QString texturize(const QString &text) {
    static const QRegularExpression bareAmpersand(QStringLiteral("&(?![A-Za-z]+;|#[0-9]+;|#x[0-9A-Fa-f]+;)"));
    QString out = text;
    out.replace(bareAmpersand, QStringLiteral("&amp;"));
    QString result;
    result.reserve(out.size());
    bool inTag = false;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c == QLatin1Char('<'))
            inTag = true;
        if (inTag) {
            if (c == QLatin1Char('>'))
                inTag = false;
            result += c;
            continue;
        }
        const bool afterWord = i > 0 && (out.at(i - 1).isLetterOrNumber() || out.at(i - 1).isPunct());
        if (c == QLatin1Char('\''))
            result += afterWord ? QStringLiteral("&#8217;") : QStringLiteral("&#8216;");
        else if (c == QLatin1Char('"'))
            result += afterWord ? QStringLiteral("&#8221;") : QStringLiteral("&#8220;");
        else if (out.mid(i, 3) == QLatin1String("...")) {
            result += QStringLiteral("&#8230;");
            i += 2;
        } else
            result += c;
    }
    return result;
}

QString title(const QString &source) {
    return texturize(source.trimmed());
}

QString content(const QString &source) {
    static const QRegularExpression delimiter(QStringLiteral("<!-- /?wp:[^>]*-->"));
    QString blocks = source;
    blocks.remove(delimiter);
    return texturize(blocks);
}

QString excerpt(const QString &source, const QString &contentSource) {
    if (!source.trimmed().isEmpty())
        return QStringLiteral("<p>") + texturize(source.trimmed()) + QStringLiteral("</p>\n");
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString text = content(contentSource);
    text.remove(tags);
    QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QString trimmed;
    if (words.size() > 55)
        trimmed = QStringList(words.mid(0, 55)).join(QLatin1Char(' ')) + QStringLiteral(" [&hellip;]");
    else
        trimmed = words.join(QLatin1Char(' '));
    return QStringLiteral("<p>") + trimmed + QStringLiteral("</p>\n");
}

QString comment(const QString &source) {
    return QStringLiteral("<p>") + texturize(source.trimmed()) + QStringLiteral("</p>\n");
}

QString storedName(const QString &source) {
    static const QRegularExpression bareAmpersand(QStringLiteral("&(?!#?[0-9A-Za-z]+;)"));
    QString stored = source;
    stored.replace(bareAmpersand, QStringLiteral("&amp;"));
    stored.replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return stored;
}

} // namespace WordPressRender
