#pragma once

#include <QList>
#include <QString>

/// What a content block of an article is drawn as.
enum class ContentBlockKind { Heading, Paragraph, ListItem, Quote };

/// One block of an article body: a text of one kind, or an image (kind Paragraph, no text).
struct ContentBlock {
    ContentBlockKind kind = ContentBlockKind::Paragraph;
    /// Collapsed text: never empty for a text block, no blanks at either end, none doubled.
    QString text;
    /// An absolute http or https address for an image block; empty for a text block.
    QString imageUrl;

    bool isImage() const { return !imageUrl.isEmpty(); }
    bool operator==(const ContentBlock &other) const = default;

    static ContentBlock textBlock(ContentBlockKind kind, QString text);
    static ContentBlock image(QString url);
};

/// The article reader's HTML rules: pure functions of their input, cheap enough to run at every build.
namespace ArticleHtml {

/// Removes embedded players: iframes, videos and their sources (iframes first given a default size,
/// as the site's own filters do). A blank text comes back unchanged.
QString sanitizeHtmlForMobile(const QString &html);

/// Cuts an article body into a flat list of blocks, in document order: headings (h1 to h4), quotes,
/// list items (with a bullet), paragraphs, and images of paragraphs, figures, links and divisions
/// (each address once, at its first place). Nothing a browser hides becomes text; images load only
/// from absolute http or https addresses.
QList<ContentBlock> extractContentBlocks(const QString &html);

/// The collapsed text of a whole fragment, without what a browser hides.
QString toPlainText(const QString &html);

/// What the article page reads of a body: its blocks and its plain text.
struct BodyReading {
    QList<ContentBlock> blocks;
    QString plainText;
};
/// The blocks of `extractContentBlocks(sanitizeHtmlForMobile(html))` and the plain text, from one
/// parse of the sanitised body. The players it removes are elements a browser hides, so the text is
/// the one `toPlainText(html)` gives, unless a removal cut across other markup (a player's start tag
/// inside a comment).
BodyReading readBody(const QString &html);

/// Every run of white space (the no-break space included) made one blank, the ends trimmed.
QString collapseWhiteSpace(const QString &text);

} // namespace ArticleHtml
