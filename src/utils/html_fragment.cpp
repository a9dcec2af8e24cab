#include "utils/html_fragment.h"

#include "utils/html_budget.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

// Gumbo takes and gives back many small blocks (tokens, attribute copies, growing text buffers):
// glibc's allocator spent two thirds of a long parse sorting them. Small blocks come from chunks
// that the fragment frees together at its end, a block given back waiting on a list of its size for
// the next of that size; a large one is a block of its own, linked into the fragment so that it goes
// back as soon as Gumbo is done with it. Neither needs a walk of the tree, which Gumbo's own
// destructor does recursively, once per level.
namespace {
constexpr size_t kChunkBytes = 64 * 1024;
constexpr size_t kLargeBytes = 4 * 1024;
constexpr size_t kAlign = alignof(std::max_align_t);

struct alignas(std::max_align_t) SmallHeader {
    size_t size;
};
} // namespace

static_assert(HtmlFragment::kFreeLists == kLargeBytes / kAlign + 1);

struct alignas(std::max_align_t) HtmlFragment::Block {
    Block *previous;
    Block *next;
    SmallHeader header; // last, right before the block's bytes, as for a small block
};

void *HtmlFragment::allocate(void *fragment, size_t size) {
    auto *self = static_cast<HtmlFragment *>(fragment);
    if (size > kLargeBytes) {
        auto *block = static_cast<Block *>(std::malloc(sizeof(Block) + size));
        if (!block)
            std::abort(); // Gumbo cannot be told of a failure, and no exception may cross its C frames
        block->header.size = size;
        block->previous = nullptr;
        block->next = self->m_large;
        if (self->m_large)
            self->m_large->previous = block;
        self->m_large = block;
        return block + 1;
    }
    // Never less than a pointer: a block given back holds the link to the next one.
    const size_t rounded = std::max(kAlign, (size + kAlign - 1) / kAlign * kAlign);
    void *&reusable = self->m_free[rounded / kAlign];
    if (reusable) {
        void *block = reusable;
        reusable = *static_cast<void **>(block);
        return block;
    }
    const size_t needed = sizeof(SmallHeader) + rounded;
    if (!self->m_chunk || self->m_chunkUsed + needed > kChunkBytes) {
        auto *chunk = static_cast<char *>(std::malloc(kChunkBytes));
        if (!chunk)
            std::abort();
        // The first bytes of a chunk link it to the previous one.
        *reinterpret_cast<char **>(chunk) = self->m_chunk;
        self->m_chunk = chunk;
        self->m_chunkUsed = kAlign;
    }
    auto *header = reinterpret_cast<SmallHeader *>(self->m_chunk + self->m_chunkUsed);
    header->size = rounded;
    self->m_chunkUsed += needed;
    return header + 1;
}

void HtmlFragment::release(void *fragment, void *pointer) {
    if (!pointer)
        return;
    const SmallHeader *header = static_cast<const SmallHeader *>(pointer) - 1;
    auto *self = static_cast<HtmlFragment *>(fragment);
    if (header->size <= kLargeBytes) {
        // Its first bytes link it to the next free block of its size; its chunk goes at the end.
        void *&reusable = self->m_free[header->size / kAlign];
        *static_cast<void **>(pointer) = reusable;
        reusable = pointer;
        return;
    }
    Block *block = static_cast<Block *>(pointer) - 1;
    if (block->previous)
        block->previous->next = block->next;
    else
        self->m_large = block->next;
    if (block->next)
        block->next->previous = block->previous;
    std::free(block);
}

HtmlFragment::HtmlFragment(const QString &html, GumboTag context)
    : m_utf8(HtmlBudget::bounded(html).toUtf8()) {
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
    // The whole tree, its texts and the output live in the chunks and the list: no walk of the tree.
    while (m_large) {
        Block *next = m_large->next;
        std::free(m_large);
        m_large = next;
    }
    while (m_chunk) {
        char *previous = *reinterpret_cast<char **>(m_chunk);
        std::free(m_chunk);
        m_chunk = previous;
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
