#include "utils/html_fragment.h"

#include <cstddef>
#include <cstdlib>
#include <vector>

// Every block Gumbo takes carries this header in front of it, which links it into the fragment's
// list: Gumbo's own destructor recurses once per level of the tree, this list does not.
struct alignas(std::max_align_t) HtmlFragment::Block {
    Block *previous;
    Block *next;
};

void *HtmlFragment::allocate(void *fragment, size_t size) {
    auto *self = static_cast<HtmlFragment *>(fragment);
    auto *block = static_cast<Block *>(std::malloc(sizeof(Block) + size));
    if (!block)
        std::abort(); // Gumbo cannot be told of a failure, and no exception may cross its C frames
    block->previous = nullptr;
    block->next = self->m_blocks;
    if (self->m_blocks)
        self->m_blocks->previous = block;
    self->m_blocks = block;
    return block + 1;
}

void HtmlFragment::release(void *fragment, void *pointer) {
    if (!pointer)
        return;
    auto *self = static_cast<HtmlFragment *>(fragment);
    Block *block = static_cast<Block *>(pointer) - 1;
    if (block->previous)
        block->previous->next = block->next;
    else
        self->m_blocks = block->next;
    if (block->next)
        block->next->previous = block->previous;
    std::free(block);
}

HtmlFragment::HtmlFragment(const QString &html, GumboTag context) : m_utf8(html.toUtf8()) {
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &HtmlFragment::allocate;
    options.deallocator = &HtmlFragment::release;
    options.userdata = this;
    options.max_errors = 0;
    options.fragment_context = context;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    m_output = gumbo_parse_with_options(&options, m_utf8.constData(), static_cast<size_t>(m_utf8.size()));
}

HtmlFragment::~HtmlFragment() {
    // The whole tree, its texts and the output live in the list: no walk of the tree is needed.
    while (m_blocks) {
        Block *next = m_blocks->next;
        std::free(m_blocks);
        m_blocks = next;
    }
}

namespace HtmlNodes {

const GumboVector *children(const GumboNode *node) {
    switch (node->type) {
    case GUMBO_NODE_DOCUMENT:
        return &node->v.document.children;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
        return &node->v.element.children;
    default:
        return nullptr;
    }
}

bool isElement(const GumboNode *node, GumboTag tag) {
    return (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) &&
           node->v.element.tag == tag;
}

bool isHidden(const GumboNode *node) {
    if (node->type == GUMBO_NODE_TEMPLATE)
        return true;
    if (node->type != GUMBO_NODE_ELEMENT)
        return false;
    switch (node->v.element.tag) {
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_VIDEO:
    case GUMBO_TAG_AUDIO:
    case GUMBO_TAG_NOSCRIPT:
        return true;
    default:
        return false;
    }
}

QString attribute(const GumboNode *node, const char *name) {
    if (node->type != GUMBO_NODE_ELEMENT)
        return {};
    const GumboAttribute *found = gumbo_get_attribute(&node->v.element.attributes, name);
    return found ? QString::fromUtf8(found->value) : QString();
}

namespace {
/// Pushes the children of `node` so that they pop in document order.
void pushChildren(std::vector<const GumboNode *> &pending, const GumboNode *node) {
    const GumboVector *list = children(node);
    if (!list)
        return;
    for (unsigned int i = list->length; i > 0; --i)
        pending.push_back(static_cast<const GumboNode *>(list->data[i - 1]));
}
} // namespace

QString textOf(const GumboNode *node) {
    QByteArray text;
    std::vector<const GumboNode *> pending{node};
    while (!pending.empty()) {
        const GumboNode *current = pending.back();
        pending.pop_back();
        switch (current->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
            text += current->v.text.text;
            break;
        case GUMBO_NODE_COMMENT:
            break;
        default:
            if (current == node || !isHidden(current))
                pushChildren(pending, current);
            break;
        }
    }
    return QString::fromUtf8(text);
}

QList<const GumboNode *> imagesBelow(const GumboNode *node) {
    QList<const GumboNode *> images;
    std::vector<const GumboNode *> pending;
    pushChildren(pending, node);
    while (!pending.empty()) {
        const GumboNode *current = pending.back();
        pending.pop_back();
        if (isElement(current, GUMBO_TAG_IMG))
            images.append(current);
        else if (!isHidden(current) || isElement(current, GUMBO_TAG_NOSCRIPT))
            pushChildren(pending, current);
    }
    return images;
}

} // namespace HtmlNodes
