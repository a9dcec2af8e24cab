#include "utils/article_html.h"

#include "utils/html_fragment.h"
#include "utils/link_rules.h"

#include <QRegularExpression>
#include <QSet>
#include <array>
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

struct Replacement {
    QRegularExpression pattern;
    QString with;
};

const std::array<Replacement, 8> &playerReplacements() {
    const auto options =
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;
    const auto rule = [options](const char *pattern, const char *with = "") {
        return Replacement{QRegularExpression(QString::fromLatin1(pattern), options),
                           QString::fromLatin1(with)};
    };
    // In this order: a player without a size gets the site's default one before players go.
    static const std::array<Replacement, 8> replacements = {
        rule(R"(<iframe(?![^>]*\bwidth=)([^>]*)>)", R"(<iframe width="560"\1>)"),
        rule(R"(<iframe(?![^>]*\bheight=)([^>]*)>)", R"(<iframe height="315"\1>)"),
        rule(R"(<iframe(?![^>]*\bsrc=)[^>]*>.*?</iframe>)"),
        rule(R"(<video(?![^>]*\bsrc=)[^>]*>.*?</video>)"),
        rule(R"(<source(?![^>]*\bsrc=)[^>]*>)"),
        rule(R"(<iframe[^>]*>.*?</iframe>)"),
        rule(R"(<video[^>]*>.*?</video>)"),
        rule(R"(<source[^>]*>)"),
    };
    return replacements;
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
    QString result = html;
    for (const Replacement &replacement : playerReplacements())
        result.replace(replacement.pattern, replacement.with);
    return result;
}

QList<ContentBlock> extractContentBlocks(const QString &html) {
    if (html.trimmed().isEmpty())
        return {};
    const HtmlFragment fragment(html);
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

QString toPlainText(const QString &html) {
    if (html.isEmpty())
        return {};
    const HtmlFragment fragment(html);
    return collapseWhiteSpace(HtmlNodes::textOf(fragment.root()));
}

} // namespace ArticleHtml
