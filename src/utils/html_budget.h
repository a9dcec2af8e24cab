#pragma once

#include <QString>

/// The bounds that site and member HTML is held to before the HTML5 parser sees it.
///
/// Gumbo's tree builder searches the stack of open elements at many start tags (a `<div>` or `<li>`
/// closes an open paragraph or item, an inline tag checks its list of formatting elements), and its
/// tokenizer checks every attribute against those of its tag: 100 000 nested `<div>` cost minutes.
/// One linear scan first estimates the depth of each element by the same rules, and past the budget
/// the markup is flattened: deeper tags are left out (a block's boundary kept as a line break), their
/// text kept; a tag keeps its first attributes; past the size budget the markup is cut.
namespace HtmlBudget {

/// Elements open at once; deeper ones are written without their tags.
constexpr int kMaxDepth = 128;
/// Attributes kept on one tag.
constexpr int kMaxAttributes = 64;
/// UTF-16 units of markup kept; the rest is cut and marked with an ellipsis.
constexpr qsizetype kMaxLength = 2 * 1024 * 1024;

/// `html` itself when it is within the budget (no copy), else its flattened or cut form.
QString bounded(const QString &html);

} // namespace HtmlBudget
