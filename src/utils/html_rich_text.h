#pragma once

#include <QString>

/// The one sanitiser whose output may be shown as rich text.
///
/// Site or member HTML is parsed by the HTML5 rules and written again in the subset of Qt's rich
/// text that the views need: paragraphs, line breaks, bold, italic, underline, headings h1 to h6,
/// lists, quotes, links and images. Every other tag is unwrapped (its text kept, its block boundary
/// kept as a line break), what a browser hides is dropped, text is escaped, and only link targets,
/// image sources and image sizes survive of the attributes: no `style`, `class` or `<link>` (Qt
/// would fetch a style sheet's images and fonts). Links go only to http, https and mailto; images
/// load only from absolute http or https addresses and are never wider than `maxImageWidth`.
namespace HtmlRichText {

struct Options {
    /// The widest an image may be shown, in pixels; 0 keeps the declared sizes. A declared size
    /// is scaled down in proportion; an image that declares no width is shown this wide.
    int maxImageWidth = 0;
    /// The space below each paragraph, in pixels (none above).
    qreal paragraphGap = 0;
    /// The colour of links as "#rrggbb"; anything else keeps Qt's own.
    QString linkColor;
};

/// The rich text of an HTML fragment, for a view whose text format is rich text.
QString render(const QString &html, const Options &options = {});

} // namespace HtmlRichText
