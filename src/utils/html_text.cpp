#include "utils/html_text.h"

#include <gumbo.h>
#include <vector>

namespace HtmlText {

QString strip(const QString &html) {
    if (html.isEmpty())
        return {};
    const QByteArray utf8 = html.toUtf8();
    GumboOptions options = kGumboDefaultOptions;
    // A fragment in a <body>: no implied <head>, and a stray </p> or table cell is repaired the way
    // a browser repairs it inside a page.
    options.fragment_context = GUMBO_TAG_BODY;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    GumboOutput *output =
        gumbo_parse_with_options(&options, utf8.constData(), static_cast<size_t>(utf8.size()));

    QByteArray text;
    // An explicit stack: a reply nested thousands of levels deep must not exhaust the call stack.
    std::vector<const GumboNode *> pending{output->root};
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
    gumbo_destroy_output(&kGumboDefaultOptions, output);

    QString result = QString::fromUtf8(text);
    result.replace(QChar(0x00A0), QLatin1Char(' '));
    return result.trimmed();
}

} // namespace HtmlText
