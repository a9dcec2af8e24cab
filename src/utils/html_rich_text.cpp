/*
 * Turns HTML into the small set of tags that Qt's rich text shows, in two stages, so that pictures
 * can be resized without parsing again. The first stage parses the markup and walks the tree once,
 * writing escaped text and tags built here, and starts a new piece of text at each picture it
 * accepts. The result holds copies, so it outlives the tree, and has one more text than pictures.
 * The second stage joins texts and pictures in turn, fitting each declared size to the bounds
 * given at that moment.
 */
#include "utils/html_rich_text.h"

#include "utils/html_fragment.h"
#include "utils/link_rules.h"

#include <QRegularExpression>
#include <QUrl>
#include <cmath>
#include <vector>

namespace HtmlRichText {

namespace {

/// Deeper nesting is written without its tags: Qt's rich-text reader and layout need not see more.
constexpr int kMaxOpenTags = 40;

// What becomes of an element. Keep, Bold, Italic, Paragraph and Link can put a tag in the output
// and then count towards kMaxOpenTags; LineBreak and Image are dealt with in the walk itself;
// Block, Cell and Unwrap get no tag, only their content and perhaps a break or a blank.
enum class Mapping {
    Keep,      ///< written with the same tag, no attributes
    Bold,      ///< b, strong
    Italic,    ///< i, em
    Paragraph, ///< p, with the paragraph gap
    Link,      ///< a, with its target when it may be opened
    LineBreak, ///< br
    Image,     ///< img
    Block,     ///< unwrapped, its boundary kept as a line break
    Cell,      ///< unwrapped, followed by a blank
    Unwrap,    ///< unwrapped
};

Mapping mappingOf(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_P:
        return Mapping::Paragraph;
    case GUMBO_TAG_BR:
        return Mapping::LineBreak;
    case GUMBO_TAG_B:
    case GUMBO_TAG_STRONG:
        return Mapping::Bold;
    case GUMBO_TAG_I:
    case GUMBO_TAG_EM:
        return Mapping::Italic;
    case GUMBO_TAG_U:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_BLOCKQUOTE:
        return Mapping::Keep;
    case GUMBO_TAG_A:
        return Mapping::Link;
    case GUMBO_TAG_IMG:
        return Mapping::Image;
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DETAILS:
    case GUMBO_TAG_SUMMARY:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_FIELDSET:
        return Mapping::Block;
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
        return Mapping::Cell;
    default:
        // A tag not listed, such as span, loses its tag but its children are still visited, so no
        // text is lost.
        return Mapping::Unwrap;
    }
}

/// A declared image size: its leading digits ("560", "560px"); 0 when it has none.
int declaredSize(const QString &value) {
    // At most six digits are taken, so the number fits an int. "560px" gives 560, while "auto" and
    // "-5" do not match and give 0.
    static const QRegularExpression digits(QStringLiteral("^\\s*([0-9]{1,6})"));
    const QRegularExpressionMatch match = digits.match(value);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// Encodes first and escapes second: an address ending in ?a=1&b=2 comes out with &amp;amp; between
// its parameters, and no quote in it can end the attribute early.
QString escapedAttribute(const QUrl &url) {
    return url.toString(QUrl::FullyEncoded).toHtmlEscaped();
}

} // namespace

// Serves one document: write() fills m_out and m_reading, then take() empties them. Line breaks
// between unwrapped blocks are held back in m_pendingBreak until visible content follows.
class Writer {
public:
    explicit Writer(const Options &options) : m_options(options) {}

    void write(const GumboNode *root) {
        // One stack of steps instead of recursion: a node to visit, or a text to write on the way
        // back up (its closing tag), so any depth of nesting costs no call stack.
        struct Step {
            // Null marks a closing step; the other three members are read only then.
            const GumboNode *node;
            QString closing;
            bool countsAsOpen;
            Mapping mapping;
        };
        std::vector<Step> steps;
        const auto pushChildren = [&steps](const GumboNode *node) {
            const GumboVector *children = HtmlNodes::children(node);
            if (!children)
                return;
            // Pushed last to first, because the stack gives back the newest step first and the
            // children must come out in document order.
            for (unsigned int i = children->length; i > 0; --i)
                steps.push_back({static_cast<const GumboNode *>(children->data[i - 1]), {}, false, {}});
        };
        pushChildren(root);
        while (!steps.empty()) {
            Step step = std::move(steps.back());
            steps.pop_back();
            if (!step.node) {
                close(step.closing, step.countsAsOpen, step.mapping);
                continue;
            }
            const GumboNode *node = step.node;
            switch (node->type) {
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_CDATA:
            case GUMBO_NODE_WHITESPACE:
                text(QString::fromUtf8(node->v.text.text));
                continue;
            case GUMBO_NODE_ELEMENT:
                break;
            default:
                continue;
            }
            // Must come before the isHidden test, which is true for noscript too and would drop
            // these images.
            if (HtmlNodes::isElement(node, GUMBO_TAG_NOSCRIPT)) {
                // Lazy-loading plugins keep the real image there; its text is for browsers without
                // scripts, which a browser with them never shows.
                for (const GumboNode *image : HtmlNodes::imagesBelow(node))
                    this->image(image);
                continue;
            }
            if (HtmlNodes::isHidden(node))
                continue;
            const Mapping mapping = mappingOf(node->v.element.tag);
            if (mapping == Mapping::LineBreak) {
                // The break owed by an earlier block comes first, so a div "a", a br and then "b"
                // give two breaks between the letters.
                flushBreak();
                m_out += QStringLiteral("<br/>");
                m_atLineStart = true;
                continue;
            }
            if (mapping == Mapping::Image) {
                image(node);
                continue;
            }
            // An empty opening means the element is unwrapped, whether by its mapping, its depth
            // or a link that may not be opened.
            const QString opening = openingTag(node, mapping);
            const bool counts = !opening.isEmpty();
            if (counts) {
                if (isBlockTag(mapping)) {
                    m_pendingBreak = false; // the block starts a line of its own
                    m_atLineStart = true;
                } else {
                    flushBreak();
                }
                m_out += opening;
                ++m_openTags;
            } else if (mapping == Mapping::Block) {
                requestBreak();
            }
            // Pushed before the children, so it is popped once the whole subtree has been written.
            // It is needed for unwrapped elements as well, since a block or a cell still has
            // something to add at its end.
            steps.push_back({nullptr, counts ? closingTag(node, mapping) : QString(), counts, mapping});
            pushChildren(node);
        }
    }

    Reading take() {
        // The text after the last picture, even when empty, completes the rule of one more text
        // than pictures that Reading::write relies on.
        m_reading.m_texts.append(std::move(m_out));
        return std::move(m_reading);
    }

private:
    static bool isBlockTag(Mapping mapping) {
        return mapping == Mapping::Paragraph || mapping == Mapping::Keep;
    }

    QString openingTag(const GumboNode *node, Mapping mapping) {
        // Counts written tags only, not unwrapped ancestors: inside 40 open tags the next element
        // gets no tag, and its text is kept.
        if (m_openTags >= kMaxOpenTags)
            return {};
        switch (mapping) {
        case Mapping::Keep:
            return QStringLiteral("<%1>").arg(
                QString::fromUtf8(gumbo_normalized_tagname(node->v.element.tag)));
        case Mapping::Bold:
            return QStringLiteral("<b>");
        case Mapping::Italic:
            return QStringLiteral("<i>");
        case Mapping::Paragraph:
            // A negative gap becomes 0, and one decimal is written: a gap of 8 gives 8.0px.
            return QStringLiteral("<p style=\"margin-top:0px; margin-bottom:%1px\">")
                .arg(QString::number(std::max<qreal>(0, m_options.paragraphGap), 'f', 1));
        case Mapping::Link: {
            const QUrl target = LinkRules::openableLink(HtmlNodes::attribute(node, "href"));
            if (target.isEmpty())
                return {};
            QString tag = QStringLiteral("<a href=\"%1\"").arg(escapedAttribute(target));
            static const QRegularExpression colour(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
            // The colour goes into the style attribute unescaped, so one that does not match is
            // left out and the link is written without a style.
            if (colour.match(m_options.linkColor).hasMatch())
                tag += QStringLiteral(" style=\"color:%1\"").arg(m_options.linkColor);
            return tag + QLatin1Char('>');
        }
        default:
            return {};
        }
    }

    static QString closingTag(const GumboNode *node, Mapping mapping) {
        switch (mapping) {
        case Mapping::Bold:
            return QStringLiteral("</b>");
        case Mapping::Italic:
            return QStringLiteral("</i>");
        case Mapping::Paragraph:
            return QStringLiteral("</p>");
        case Mapping::Link:
            return QStringLiteral("</a>");
        default:
            return QStringLiteral("</%1>").arg(
                QString::fromUtf8(gumbo_normalized_tagname(node->v.element.tag)));
        }
    }

    void close(const QString &closing, bool countsAsOpen, Mapping mapping) {
        // Only what raised m_openTags may lower it, or the depth limit would drift.
        if (countsAsOpen) {
            m_out += closing;
            --m_openTags;
            if (isBlockTag(mapping)) {
                m_pendingBreak = false;
                m_atLineStart = true;
            }
        } else if (mapping == Mapping::Block) {
            requestBreak();
        } else if (mapping == Mapping::Cell) {
            text(QStringLiteral(" "));
        }
    }

    /// An unwrapped block ends its line, but only once something follows on the same line: a
    /// trailing break would add an empty line, and a paragraph starts a line of its own.
    void requestBreak() {
        // At a line start nothing is owed, so nested or empty blocks add no empty lines. Two divs
        // "a" and "b" give a, one break, b: the end of the first and the start of the second ask
        // for the same break, and the one asked for after "b" is never written.
        if (!m_atLineStart)
            m_pendingBreak = true;
    }

    void flushBreak() {
        if (!m_pendingBreak)
            return;
        m_out += QStringLiteral("<br/>");
        m_pendingBreak = false;
        m_atLineStart = true;
    }

    void text(const QString &data) {
        // Blank text neither writes the pending break nor leaves the line start, so the white
        // space between two blocks in the source does not count as content. The blank after a
        // table cell takes this path too.
        if (data.trimmed().isEmpty()) {
            m_out += data.toHtmlEscaped();
            return;
        }
        flushBreak();
        m_out += data.toHtmlEscaped();
        m_atLineStart = false;
    }

    void image(const GumboNode *node) {
        const QString address = LinkRules::webImageAddress(HtmlNodes::attribute(node, "src"));
        if (address.isEmpty())
            return;
        // Has to run before m_out is handed over, so that the break ends up in the text before the
        // picture.
        flushBreak();
        // Its size waits for the bounds: the text around it stays as it was read.
        m_reading.m_texts.append(std::move(m_out));
        // A moved-from string has no promised content; the next piece must start empty.
        m_out.clear();
        m_reading.m_images.append({escapedAttribute(QUrl(address)),
                                   declaredSize(HtmlNodes::attribute(node, "width")),
                                   declaredSize(HtmlNodes::attribute(node, "height"))});
        m_atLineStart = false;
    }

    // A reference, so the options must outlive the writer.
    const Options &m_options;
    QString m_out;
    int m_openTags = 0;
    // True at the start, so a leading block does not open the output with a break.
    bool m_atLineStart = true;
    bool m_pendingBreak = false;
    Reading m_reading;
};

QString Reading::write(int maxImageWidth, int maxImageHeight) const {
    // Also covers the default Reading that read() returns for blank input: value(0) gives an empty
    // string when there are no texts.
    if (m_images.isEmpty())
        return m_texts.value(0);
    QString out;
    qsizetype length = 0;
    for (const QString &text : m_texts)
        length += text.size();
    out.reserve(length + m_images.size() * 64);
    for (qsizetype i = 0; i < m_images.size(); ++i) {
        out += m_texts.at(i);
        const Image &image = m_images.at(i);
        int width = image.width;
        int height = image.height;
        if (maxImageWidth > 0) {
            if (width <= 0) {
                width = maxImageWidth;
                height = 0; // Qt derives the height from the picture's own proportions
            } else if (width > maxImageWidth) {
                // The height is worked out before the width is overwritten, as it needs the old
                // one. With bounds of 600 by 300, a picture of 1200 by 800 becomes 600 by 400
                // here, and the height bound below then makes it 450 by 300.
                height = height > 0 ? int(std::lround(double(height) * maxImageWidth / width)) : 0;
                width = maxImageWidth;
            }
        }
        if (maxImageHeight > 0 && height > maxImageHeight) {
            // At least 1, because a very narrow picture could round to 0, which would leave the
            // width out of the tag.
            width = width > 0 ? std::max(1, int(std::lround(double(width) * maxImageHeight / height))) : 0;
            height = maxImageHeight;
        }
        // Each attribute has an arg() of its own: an encoded address may hold %20, which a second
        // arg() on the same string would take for a place marker.
        out += QStringLiteral("<img src=\"%1\"").arg(image.source);
        if (width > 0)
            out += QStringLiteral(" width=\"%1\"").arg(width);
        // A size of 0 means unknown, and its attribute is left out.
        if (height > 0)
            out += QStringLiteral(" height=\"%1\"").arg(height);
        out += QStringLiteral(" />");
    }
    out += m_texts.last();
    return out;
}

Reading read(const QString &html, const Options &options) {
    if (html.trimmed().isEmpty())
        return {};
    // Owns the nodes the writer walks, so it has to live until write() returns.
    const HtmlFragment fragment(html, GUMBO_TAG_BODY);
    Writer writer(options);
    writer.write(fragment.root());
    return writer.take();
}

// For callers that need one size only; keeping the Reading instead lets write() be called again
// with other bounds.
QString render(const QString &html, const Options &options) {
    return read(html, options).write(options.maxImageWidth, options.maxImageHeight);
}

} // namespace HtmlRichText
