#pragma once

#include <QJsonObject>
#include <QString>

// What WordPress's output filters make of post and comment source, for the kind of text the stand-in
// is seeded with (block-editor paragraphs, apostrophes, ampersands, dashes, ellipses). A comparison
// test holds these against a real WordPress.
namespace WordPressRender {

/// wptexturize and convert_chars: apostrophes and quotes as numeric entities, a bare "&" as "&amp;".
QString texturize(const QString &text);
/// `title.rendered` of a post.
QString title(const QString &source);
/// `content.rendered` of a post written in the block editor: the block delimiters dropped.
QString content(const QString &source);
/// `excerpt.rendered`: the written excerpt, or the first 55 words of the content followed by
/// " [&hellip;]" when it has more.
QString excerpt(const QString &source, const QString &contentSource);
/// `content.rendered` of a comment: one paragraph.
QString comment(const QString &source);
/// A name as WordPress stores it (display names, comment authors, terms): "&", "<" and ">" as
/// entities, entities already written kept.
QString storedName(const QString &source);

/// A REST item as `_fields` leaves it (WordPress 6.1): only the members named, a dotted name keeping
/// that member of an object ("content.protected"); the embedded data only of the links named
/// (`_links` whole, or `_links.<rel>` one by one), as WordPress embeds only the links it keeps.
/// Empty `fields`: the item unchanged.
QJsonObject withFields(const QJsonObject &item, const QString &fields);

} // namespace WordPressRender
