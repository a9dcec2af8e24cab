#include "utils/html_text.h"

#include <cstddef>
#include <cstdlib>
#include <gumbo.h>
#include <vector>

namespace {

// Every block Gumbo takes is chained into one list, so that the tree is released in one loop:
// Gumbo's own destructor recurses once per level and overflows the stack on a tree a few hundred
// thousand levels deep (under two megabytes of unclosed <span>).
struct alignas(std::max_align_t) Block {
    Block *previous;
    Block *next;
};

struct Blocks {
    Block *first = nullptr;

    ~Blocks() {
        while (first) {
            Block *next = first->next;
            std::free(first);
            first = next;
        }
    }
};

void *allocate(void *userdata, size_t size) {
    auto *blocks = static_cast<Blocks *>(userdata);
    auto *block = static_cast<Block *>(std::malloc(sizeof(Block) + size));
    if (!block)
        std::abort(); // Gumbo cannot be told of a failure, and no exception may cross its C frames
    block->previous = nullptr;
    block->next = blocks->first;
    if (blocks->first)
        blocks->first->previous = block;
    blocks->first = block;
    return block + 1;
}

void release(void *userdata, void *pointer) {
    if (!pointer)
        return;
    auto *blocks = static_cast<Blocks *>(userdata);
    Block *block = static_cast<Block *>(pointer) - 1;
    if (block->previous)
        block->previous->next = block->next;
    else
        blocks->first = block->next;
    if (block->next)
        block->next->previous = block->previous;
    std::free(block);
}

} // namespace

namespace HtmlText {

QString strip(const QString &html) {
    if (html.isEmpty())
        return {};
    const QByteArray utf8 = html.toUtf8();
    Blocks blocks;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &allocate;
    options.deallocator = &release;
    options.userdata = &blocks;
    // No parse errors are kept: each one copies the stack of open elements, so 60 KB of unclosed
    // inline tags cost gigabytes and seconds.
    options.max_errors = 0;
    // A fragment in a <body>: no implied <head>, and a stray </p> or table cell is repaired the way
    // a browser repairs it inside a page.
    options.fragment_context = GUMBO_TAG_BODY;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    const GumboOutput *output =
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
    // The tree goes with `blocks`, without gumbo_destroy_output.

    QString result = QString::fromUtf8(text);
    result.replace(QChar(0x00A0), QLatin1Char(' '));
    return result.trimmed();
}

} // namespace HtmlText
