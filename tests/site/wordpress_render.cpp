/*
 * Rewrites post, comment and name source into rendered markup by plain text passes, and filters
 * REST items down to named fields. texturize is the shared last pass for titles, content, comments
 * and written excerpts. An excerpt derived from the content goes through content first and then
 * loses its tags. storedName and withFields stand apart from that path. The functions share no
 * state, so they can be called in any order.
 */
#include "wordpress_render.h"

#include <QRegularExpression>
#include <QStringList>

namespace WordPressRender {

// Ampersands are escaped over the whole text first, then one scan rewrites quotes and dots.
// Characters from "<" to the next ">" are copied as they are, so the quotes around attribute
// values survive.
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
        // The choice looks at the character before the quote in the scanned text, not in the
        // result. In "l'eau" the "l" gives the closing form &#8217;, while a quote at the start,
        // after a space or right after a tag's ">" gets the opening form.
        const bool afterWord = i > 0 && (out.at(i - 1).isLetterOrNumber() || out.at(i - 1).isPunct());
        if (c == QLatin1Char('\''))
            result += afterWord ? QStringLiteral("&#8217;") : QStringLiteral("&#8216;");
        else if (c == QLatin1Char('"'))
            result += afterWord ? QStringLiteral("&#8221;") : QStringLiteral("&#8220;");
        else if (out.mid(i, 3) == QLatin1String("...")) {
            result += QStringLiteral("&#8230;");
            // Steps over two of the dots, and the loop's own increment passes the third.
            // "Wait...." thus becomes the entity followed by one plain dot.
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
    // Matches both "<!-- wp:paragraph -->" and "<!-- /wp:paragraph -->". Other HTML comments stay,
    // and so do the line breaks around the delimiters.
    static const QRegularExpression delimiter(QStringLiteral("<!-- /?wp:[^>]*-->"));
    QString blocks = source;
    blocks.remove(delimiter);
    return texturize(blocks);
}

QString excerpt(const QString &source, const QString &contentSource) {
    // An excerpt of nothing but white space counts as not written, and the content is used.
    if (!source.trimmed().isEmpty())
        return QStringLiteral("<p>") + texturize(source.trimmed()) + QStringLiteral("</p>\n");
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString text = content(contentSource);
    text.remove(tags);
    QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QString trimmed;
    // Exactly 55 words are given whole; with 56 the last one is dropped and the mark added.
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
    // Wider than the pattern in texturize: a named entity with digits, such as "&frac12;", is also
    // left alone.
    static const QRegularExpression bareAmpersand(QStringLiteral("&(?!#?[0-9A-Za-z]+;)"));
    QString stored = source;
    stored.replace(bareAmpersand, QStringLiteral("&amp;"));
    stored.replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return stored;
}

QJsonObject withFields(const QJsonObject &item, const QString &fields) {
    const QStringList names = fields.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (names.isEmpty())
        return item;
    QJsonObject kept;
    bool allLinks = false;
    QStringList rels;
    for (QString name : names) {
        name = name.trimmed();
        if (name == QLatin1String("_links")) {
            allLinks = true;
            continue;
        }
        if (name.startsWith(QLatin1String("_links."))) {
            // Drops the seven characters of "_links." and keeps the link's name, which is matched
            // below against the keys of the embedded data.
            rels.append(name.mid(7));
            continue;
        }
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        const QString top = dot < 0 ? name : name.left(dot);
        if (!item.contains(top))
            continue;
        if (dot < 0) {
            kept.insert(top, item.value(top));
            continue;
        }
        const QJsonValue inner = item.value(top).toObject().value(name.mid(dot + 1));
        if (!item.value(top).isObject() || inner.isUndefined())
            continue;
        // Starts from what an earlier name already kept, so "content.rendered,content.protected"
        // ends with both members in one "content" object.
        QJsonObject part = kept.value(top).toObject();
        part.insert(name.mid(dot + 1), inner);
        kept.insert(top, part);
    }
    QJsonObject embedded;
    // Without embedded data this is an empty object, the loop does nothing and no "_embedded"
    // member is added.
    const QJsonObject all = item.value(QStringLiteral("_embedded")).toObject();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (allLinks || rels.contains(it.key()))
            embedded.insert(it.key(), it.value());
    }
    if (!embedded.isEmpty())
        kept.insert(QStringLiteral("_embedded"), embedded);
    return kept;
}

} // namespace WordPressRender
