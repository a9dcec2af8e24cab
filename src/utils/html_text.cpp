#include "utils/html_text.h"

#include "utils/html_fragment.h"

#include <vector>

namespace HtmlText {

QString strip(const QString &html) {
    if (html.isEmpty())
        return {};
    // A fragment in a <body>: no implied <head>, and a stray </p> or table cell is repaired the way
    // a browser repairs it inside a page. HtmlFragment keeps no parse errors (each would copy the
    // stack of open elements: 60 KB of unclosed inline tags cost gigabytes) and frees its tree in one
    // loop (Gumbo's own release recurses once per level).
    const HtmlFragment fragment(html, GUMBO_TAG_BODY);

    QByteArray text;
    // An explicit stack: a reply nested thousands of levels deep must not exhaust the call stack.
    std::vector<const GumboNode *> pending{fragment.root()};
    while (!pending.empty()) {
        const GumboNode *node = pending.back();
        pending.pop_back();
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
            text += node->v.text.text;
            break;
        case GUMBO_NODE_DOCUMENT:
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            // Scripts, styles, players and noscript fallbacks are nothing a reader sees.
            if (HtmlNodes::isHidden(node))
                break;
            const GumboVector &children =
                node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
            for (unsigned int i = children.length; i > 0; --i)
                pending.push_back(static_cast<const GumboNode *>(children.data[i - 1]));
            break;
        }
        case GUMBO_NODE_COMMENT:
            break;
        }
    }

    QString result = QString::fromUtf8(text);
    result.replace(QChar(0x00A0), QLatin1Char(' '));
    return result.trimmed();
}

} // namespace HtmlText
