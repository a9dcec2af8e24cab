#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// The one sanitiser whose output may be shown as rich text.
///
/// Site or member HTML is parsed by the HTML5 rules and written again in the subset of Qt's rich
/// text that the views need: paragraphs, line breaks, bold, italic, underline, headings h1 to h6,
/// lists, quotes, links and images. Every other tag is unwrapped (its text kept, its block boundary
/// kept as a line break), what a browser hides is dropped, text is escaped, and only link targets,
/// image sources and image sizes survive of the attributes: no `style`, `class` or `<link>` (Qt
/// would fetch a style sheet's images and fonts). Links go only to http, https and mailto; images
/// load only from absolute http or https addresses and are never wider than `maxImageWidth` nor
/// taller than `maxImageHeight`.
///
/// Reading the HTML (`read`) is the costly part, for a worker thread; writing what was read for a
/// width (`Reading::write`) only sizes the images again.
namespace HtmlRichText {

struct Options {
    /// The widest an image may be shown, in pixels; 0 keeps the declared sizes. A declared size
    /// is scaled down in proportion; an image that declares no width is shown this wide.
    int maxImageWidth = 0;
    /// The space below each paragraph, in pixels (none above).
    qreal paragraphGap = 0;
    /// The colour of links as "#rrggbb"; anything else keeps Qt's own.
    QString linkColor;
    /// The tallest an image that declares its height may be shown, in pixels; 0 for no bound. Its
    /// width is scaled down in proportion. (Last: callers list the fields above in order.)
    int maxImageHeight = 0;
};

/// An HTML fragment read once: its rich text with the images' places, for any image bounds.
class Reading {
public:
    /// The rich text with every image sized for those bounds (0: none, as in Options).
    QString write(int maxImageWidth, int maxImageHeight) const;
    /// False when no bound can change the text.
    bool hasImages() const { return !m_images.isEmpty(); }

private:
    friend class Writer;
    struct Image {
        QString source; ///< the escaped address
        int width = 0;  ///< declared, 0 for none
        int height = 0;
    };
    /// The text around the images: one more than the images.
    QStringList m_texts;
    QList<Image> m_images;
};

/// Reads an HTML fragment; the image bounds of `options` are not used.
Reading read(const QString &html, const Options &options = {});

/// The rich text of an HTML fragment, for a view whose text format is rich text.
QString render(const QString &html, const Options &options = {});

} // namespace HtmlRichText
