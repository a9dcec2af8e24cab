#pragma once

#include <QString>

/// What the HTML5 tree builder does with each tag, as far as the depth of its tree goes: the
/// categories of the standard's "in body" rules that HtmlBudget follows.
namespace HtmlTagRules {

enum Flag : unsigned {
    Void = 1u << 0,            ///< no end tag, never open
    ClosesParagraph = 1u << 1, ///< closes an open `p` in button scope first
    Heading = 1u << 2,
    Block = 1u << 3,          ///< its boundary reads as a line break when its tag is left out
    Special = 1u << 4,        ///< the parser's "special" category: ends the search of a generic end tag
    ScopeEdge = 1u << 5,      ///< the edge of the scope where an open `p` is looked for
    RawText = 1u << 6,        ///< its content is text up to its end tag
    HiddenText = 1u << 7,     ///< raw text nobody sees: dropped with its left-out tag
    Foreign = 1u << 8,        ///< svg, math: every tag inside nests (this parser breaks out of none)
    Formatting = 1u << 10,    ///< reopened by the parser in the next block
    Marker = 1u << 11,        ///< starts a new run of formatting elements
    NoReconstruct = 1u << 12, ///< a start tag before which the parser reopens no formatting element
    TablePart = 1u << 13,     ///< a row, a cell, a caption...: nothing outside a table
};

/// The flags of a tag name in lower case; 0 for a name with no rule of its own.
unsigned flagsOf(const QString &name);

} // namespace HtmlTagRules
