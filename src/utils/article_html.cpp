#include "utils/article_html.h"

#include "utils/html_fragment.h"
#include "utils/link_rules.h"

#include <QSet>
#include <algorithm>
#include <vector>

ContentBlock ContentBlock::textBlock(ContentBlockKind kind, QString text) {
    ContentBlock block;
    block.kind = kind;
    block.text = std::move(text);
    return block;
}

ContentBlock ContentBlock::image(QString url) {
    ContentBlock block;
    block.imageUrl = std::move(url);
    return block;
}

namespace ArticleHtml {

namespace {

// The players are removed by the site's rules, once written as regular expressions over the whole
// text (`.*?</iframe>` for each start tag): each unclosed tag searched to the end, 28 s for 156 KiB
// of <iframe>. The scans below match exactly what those expressions matched (ASCII letters in any
// case, an ASCII word boundary before an attribute's name), but every search goes on from where the
// previous one stopped: linear time.

/// The expressions' word characters were ASCII only.
bool isWordCharacter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

/// `word` (ASCII, lower case) at `at`, whatever the case.
bool matchesAt(QStringView text, qsizetype at, QLatin1StringView word) {
    if (at < 0 || at + word.size() > text.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = text[at + i].unicode();
        const char w = word[i].toLatin1();
        if ((c >= 'A' && c <= 'Z' ? char16_t(c | 0x20) : c) != char16_t(w))
            return false;
    }
    return true;
}

/// The next place of a word at or after a position, for positions that only grow: each search goes
/// on from where the last one stopped.
class Finder {
public:
    Finder(QStringView text, QLatin1StringView word, bool atWordStart)
        : m_text(text), m_word(word), m_atWordStart(atWordStart) {}

    qsizetype from(qsizetype at) {
        if (m_found >= at)
            return m_found;
        if (m_found == kNone && m_scanned >= m_text.size())
            return kNone;
        qsizetype i = std::max(at, m_scanned);
        m_found = kNone;
        const QChar first = m_word[0];
        for (; i + m_word.size() <= m_text.size(); ++i) {
            const QChar c = m_text[i];
            if (c != first && (c.unicode() | 0x20) != first.unicode())
                continue;
            if (matchesAt(m_text, i, m_word) &&
                (!m_atWordStart || i == 0 || !isWordCharacter(m_text[i - 1]))) {
                m_found = i;
                break;
            }
        }
        m_scanned = m_found == kNone ? m_text.size() : m_found + 1;
        return m_found;
    }

    static constexpr qsizetype kNone = -1;

private:
    QStringView m_text;
    QLatin1StringView m_word;
    bool m_atWordStart;
    qsizetype m_scanned = 0;
    qsizetype m_found = -2; // nothing searched yet
};

/// One of the site's rules over the whole text: every `<name` start tag (with a `>` after it) that
/// has no attribute `unless` (when given) is rewritten by `rewrite`, which gets the tag [start, end]
/// and where its element ends (after the first `</name>` that follows it, when `element`); a tag
/// whose element has no end is left, like every one after it.
template <typename Rewrite>
QString rewriteTags(const QString &input, QLatin1StringView name, QLatin1StringView unless, bool element,
                    Rewrite rewrite) {
    const QStringView text(input);
    const QByteArray openWord = "<" + QByteArray(name.data(), name.size());
    const QByteArray closeWord = "</" + QByteArray(name.data(), name.size()) + ">";
    Finder starts(text, QLatin1StringView(openWord), false);
    Finder ends(text, QLatin1StringView(closeWord), false);
    Finder attributes(text, unless, true);
    QString out;
    qsizetype copied = 0;
    qsizetype at = 0;
    qsizetype tagEnd = -1;
    while (true) {
        const qsizetype start = starts.from(at);
        if (start < 0)
            break;
        const qsizetype nameEnd = start + openWord.size();
        if (tagEnd < nameEnd)
            tagEnd = text.indexOf(QLatin1Char('>'), nameEnd);
        if (tagEnd < 0)
            break; // no later tag can end either
        if (!unless.isEmpty()) {
            const qsizetype attribute = attributes.from(nameEnd);
            if (attribute >= 0 && attribute + unless.size() <= tagEnd) {
                at = start + 1;
                continue;
            }
        }
        qsizetype matchEnd = tagEnd + 1;
        if (element) {
            const qsizetype close = ends.from(tagEnd + 1);
            if (close < 0)
                break; // nor has any later one
            matchEnd = close + closeWord.size();
        }
        out += text.mid(copied, start - copied);
        out += rewrite(text.mid(nameEnd, tagEnd - nameEnd));
        copied = matchEnd;
        at = matchEnd;
    }
    if (copied == 0)
        return input;
    out += text.mid(copied);
    return out;
}

QString withDefaultSize(const QString &html, QLatin1StringView attribute, QLatin1StringView value) {
    const QByteArray word = QByteArray(attribute.data(), attribute.size()) + "=";
    return rewriteTags(html, QLatin1String("iframe"), QLatin1StringView(word), false, [&](QStringView rest) {
        QString tag = QStringLiteral("<iframe ");
        tag += attribute;
        tag += QStringLiteral("=\"");
        tag += value;
        tag += QLatin1Char('"');
        tag += rest;
        tag += QLatin1Char('>');
        return tag;
    });
}

QString withoutTags(const QString &html, QLatin1StringView name, bool onlyWithoutSource, bool element) {
    return rewriteTags(html, name, onlyWithoutSource ? QLatin1String("src=") : QLatin1String(), element,
                       [](QStringView) { return QString(); });
}

/// Appends blocks to a list while keeping each image address once.
class BlockList {
public:
    void addText(const QString &text, ContentBlockKind kind) {
        QString collapsed = collapseWhiteSpace(text);
        if (!collapsed.isEmpty())
            m_blocks.append(ContentBlock::textBlock(kind, std::move(collapsed)));
    }
    void addImage(const GumboNode *image) {
        QString address = LinkRules::webImageAddress(HtmlNodes::attribute(image, "src"));
        if (address.isEmpty() || m_usedImages.contains(address))
            return;
        m_usedImages.insert(address);
        m_blocks.append(ContentBlock::image(std::move(address)));
    }
    void addImagesBelow(const GumboNode *node) {
        for (const GumboNode *image : HtmlNodes::imagesBelow(node))
            addImage(image);
    }
    QList<ContentBlock> take() { return std::move(m_blocks); }

private:
    QList<ContentBlock> m_blocks;
    QSet<QString> m_usedImages;
};

} // namespace

QString collapseWhiteSpace(const QString &text) {
    // QChar::isSpace takes in the Unicode separators, the no-break space among them.
    return text.simplified();
}

QString sanitizeHtmlForMobile(const QString &html) {
    if (html.trimmed().isEmpty())
        return html;
    // In this order: a player without a size gets the site's default one before players go.
    QString result = withDefaultSize(html, QLatin1String("width"), QLatin1String("560"));
    result = withDefaultSize(result, QLatin1String("height"), QLatin1String("315"));
    result = withoutTags(result, QLatin1String("iframe"), true, true);
    result = withoutTags(result, QLatin1String("video"), true, true);
    result = withoutTags(result, QLatin1String("source"), true, false);
    result = withoutTags(result, QLatin1String("iframe"), false, true);
    result = withoutTags(result, QLatin1String("video"), false, true);
    return withoutTags(result, QLatin1String("source"), false, false);
}

namespace {

QList<ContentBlock> blocksOf(const HtmlFragment &fragment) {
    BlockList blocks;
    // The walk keeps its own stack: a body nested thousands of levels deep costs no call stack.
    std::vector<const GumboNode *> pending;
    const auto pushChildren = [&pending](const GumboNode *node) {
        const GumboVector *children = HtmlNodes::children(node);
        if (!children)
            return;
        for (unsigned int i = children->length; i > 0; --i)
            pending.push_back(static_cast<const GumboNode *>(children->data[i - 1]));
    };
    pushChildren(fragment.root());
    while (!pending.empty()) {
        const GumboNode *node = pending.back();
        pending.pop_back();
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
            blocks.addText(QString::fromUtf8(node->v.text.text), ContentBlockKind::Paragraph);
            continue;
        case GUMBO_NODE_ELEMENT:
            break;
        default: // comments, templates
            continue;
        }
        switch (node->v.element.tag) {
        case GUMBO_TAG_NOSCRIPT:
            // What a browser with scripts shows instead: only the images count.
            blocks.addImagesBelow(node);
            break;
        case GUMBO_TAG_SOURCE:
            break;
        case GUMBO_TAG_IMG:
            blocks.addImage(node);
            break;
        case GUMBO_TAG_H1:
        case GUMBO_TAG_H2:
        case GUMBO_TAG_H3:
        case GUMBO_TAG_H4:
            blocks.addText(HtmlNodes::textOf(node), ContentBlockKind::Heading);
            break;
        case GUMBO_TAG_BLOCKQUOTE:
            blocks.addText(HtmlNodes::textOf(node), ContentBlockKind::Quote);
            break;
        case GUMBO_TAG_LI:
            blocks.addText(QStringLiteral("• ") + HtmlNodes::textOf(node), ContentBlockKind::ListItem);
            break;
        case GUMBO_TAG_P:
            blocks.addImagesBelow(node);
            blocks.addText(HtmlNodes::textOf(node), ContentBlockKind::Paragraph);
            break;
        default:
            if (!HtmlNodes::isHidden(node))
                pushChildren(node);
            break;
        }
    }
    return blocks.take();
}

} // namespace

QList<ContentBlock> extractContentBlocks(const QString &html) {
    if (html.trimmed().isEmpty())
        return {};
    const HtmlFragment fragment(html);
    return blocksOf(fragment);
}

BodyReading readBody(const QString &html) {
    BodyReading reading;
    const QString sanitized = sanitizeHtmlForMobile(html);
    if (sanitized.trimmed().isEmpty())
        return reading;
    const HtmlFragment fragment(sanitized);
    reading.blocks = blocksOf(fragment);
    reading.plainText = collapseWhiteSpace(HtmlNodes::textOf(fragment.root()));
    return reading;
}

QString toPlainText(const QString &html) {
    if (html.isEmpty())
        return {};
    const HtmlFragment fragment(html);
    return collapseWhiteSpace(HtmlNodes::textOf(fragment.root()));
}

} // namespace ArticleHtml
