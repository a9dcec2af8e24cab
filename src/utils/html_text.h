#pragma once

#include <QString>

namespace HtmlText {

/// The plain text of an HTML fragment: parsed by the HTML5 rules (character references decoded), the
/// text of every text node joined in document order (none of what a browser hides: script, style,
/// template, iframe, video, audio, noscript), no-break spaces made plain, the result trimmed.
QString strip(const QString &html);

} // namespace HtmlText
