#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstddef>
#include <gumbo.h>

/// An HTML fragment parsed by the HTML5 rules with Gumbo, for the article and rich-text readers.
///
/// The markup is held to HtmlBudget first, so that a parse costs time in proportion to its length
/// whatever the nesting; still, a long body is parsed on a worker, never on the window's thread.
///
/// Gumbo keeps no parse errors (each would copy the open-element stack: a long run of unclosed tags
/// costs gigabytes otherwise), and its tree is released without walking it: every block Gumbo takes
/// belongs to the fragment and goes in one loop, so a tree nested thousands of levels deep costs no
/// call stack to destroy. Only the files of `utils/` include this header.
class HtmlFragment {
public:
    /// Parses `html` as the children of a `context` element (the standard fragment algorithm).
    explicit HtmlFragment(const QString &html, GumboTag context = GUMBO_TAG_DIV);
    ~HtmlFragment();
    HtmlFragment(const HtmlFragment &) = delete;
    HtmlFragment &operator=(const HtmlFragment &) = delete;

    /// The element whose children are the fragment's top-level nodes.
    const GumboNode *root() const { return m_output ? m_output->root : nullptr; }

    static constexpr size_t kFreeLists = 4096 / alignof(std::max_align_t) + 1;

private:
    struct Block;
    static void *allocate(void *fragment, size_t size);
    static void release(void *fragment, void *pointer);

    QByteArray m_utf8;
    Block *m_large = nullptr;
    char *m_chunk = nullptr;
    size_t m_chunkUsed = 0;
    /// Small blocks given back, by size in steps of the alignment.
    void *m_free[kFreeLists] = {};
    GumboOutput *m_output = nullptr;
};

namespace HtmlNodes {

/// The children of an element, a template or the document; none for other nodes.
const GumboVector *children(const GumboNode *node);
/// True for an element of that tag (whatever its namespace).
bool isElement(const GumboNode *node, GumboTag tag);
/// True for what a browser never shows as text: script, style, template, iframe, video, audio and
/// noscript (whose images still count, see `imagesBelow`).
bool isHidden(const GumboNode *node);
/// The value of an attribute, or an empty text when the element has none of that name.
QString attribute(const GumboNode *node, const char *name);
/// The data of every text node below `node` in document order, joined with nothing in between,
/// leaving out whatever `isHidden` names.
QString textOf(const GumboNode *node);
/// Every `img` element below `node` in document order, `<noscript>` included (lazy-loading plugins
/// keep the real image there), other hidden elements left out.
QList<const GumboNode *> imagesBelow(const GumboNode *node);

} // namespace HtmlNodes
