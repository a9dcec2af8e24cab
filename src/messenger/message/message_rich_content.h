#pragma once

#include "utils/video_link_utils.h"

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QSizeF>
#include <QString>
#include <QVariantList>

/// The rules of a message body: its text cut into plain and link spans, its video cards, the sizes
/// of its media blocks and the MM:SS clock of voice messages.
namespace RichContent {

/// One run of a message text: plain text, or a link (its text is the URL it opens).
struct TextSpan {
    QString text;
    bool link = false;
    bool operator==(const TextSpan &) const = default;
};

/// The most of a message text that a message body lays out. The site sets no length on messages, and
/// laying out a text of hundreds of thousands of characters holds the window's thread for a long
/// time (and draws pages of it in a list); the rest of a longer text is left out, with an ellipsis.
inline constexpr qsizetype kMaxShownChars = 4000;

/// `text` cut for the view: whole when within kMaxShownChars, else its start up to the last blank of
/// the bound's last 200 characters (the bound itself when there is none), never inside a character
/// made of two code units. Sets `cut` when something was left out.
QString shownPart(const QString &text, bool *cut = nullptr);

/// The text cut at each URL (the pattern of the video-link rules): a URL without its trailing run of
/// ")", "," and "." is a link span; everything else, those characters included, is plain text.
/// Every character of the text stands in exactly one span, in order.
QList<TextSpan> textSpans(const QString &text);

/// The spans as HTML for the one rich-text sanitiser (HtmlRichText): every character escaped (the
/// text is never read as markup), line breaks and runs of blanks kept, and each link span a bold
/// link to itself.
QString spansToHtml(const QList<TextSpan> &spans);

/// The video cards of a message: the link given apart from the text first, then the text's video
/// links, each video once (by canonical URL).
QList<VideoLinkInfo> videoCards(const QString &videoUrl, const QString &text);

/// "YouTube", "Dailymotion", "Vimeo", or "Vidéo" for any other provider.
QString providerLabel(const QString &provider);

/// The width of a message's media blocks for a window this wide: 42 % clamped to 240..360, or,
/// compact, 38 % clamped to 200..300.
double mediaWidthFor(double windowWidth, bool compact = false);
double gifMaxHeight(double mediaWidth);   ///< 75 % of the width, clamped to 160..260
double imageMaxHeight(double mediaWidth); ///< 90 % of the width, clamped to 180..300
double voiceWidth(double mediaWidth);     ///< the width clamped to 200..320
double cardHeight(double mediaWidth);     ///< 16:9 below the width

/// The size a picture is shown at: its aspect kept, within both bounds, enlarged by 25 % at most and
/// never below 1 % of its own size. A side that is not above zero counts as 1.
QSizeF displaySize(QSizeF picture, double maxWidth, double maxHeight);

/// A duration as MM:SS: whole minutes modulo 60 and whole seconds modulo 60, two digits each.
QString formatClock(qint64 milliseconds);

/// True for a media URL the views may fetch: an absolute http or https URL with a host.
bool isWebMedia(const QString &url);

} // namespace RichContent

/// The body of one message as its view draws it: the given fields read trimmed and remapped, the
/// text's spans and the video cards, of the text's shown part (RichContent::shownPart, which ends
/// with "…" when it leaves the rest out). Set the fields; everything else follows.
class MessageRichContentParts : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY inputChanged)
    Q_PROPERTY(QString gifUrl READ gifUrl WRITE setGifUrl NOTIFY inputChanged)
    Q_PROPERTY(QString imageUrl READ imageUrl WRITE setImageUrl NOTIFY inputChanged)
    Q_PROPERTY(QString videoUrl READ videoUrl WRITE setVideoUrl NOTIFY inputChanged)
    Q_PROPERTY(QString audioUrl READ audioUrl WRITE setAudioUrl NOTIFY inputChanged)
    Q_PROPERTY(QString videoFileUrl READ videoFileUrl WRITE setVideoFileUrl NOTIFY inputChanged)

    /// The text block is drawn (the trimmed text is not empty).
    Q_PROPERTY(bool hasText READ hasText NOTIFY partsChanged)
    /// The text holds links: `shownText` is then HTML made by spansToHtml, for HtmlRichTextView (the
    /// sanitiser), else the plain text.
    Q_PROPERTY(bool hasLinks READ hasLinks NOTIFY partsChanged)
    Q_PROPERTY(QString shownText READ shownText NOTIFY partsChanged)
    /// The URLs of the shown text's links, in order (the keyboard's stops).
    Q_PROPERTY(QStringList links READ links NOTIFY partsChanged)
    /// Remapped media URLs; empty when the message has none.
    Q_PROPERTY(QString gifSource READ gifSource NOTIFY partsChanged)
    Q_PROPERTY(QString imageSource READ imageSource NOTIFY partsChanged)
    Q_PROPERTY(QString audioSource READ audioSource NOTIFY partsChanged)
    Q_PROPERTY(QString videoFileSource READ videoFileSource NOTIFY partsChanged)
    /// One map per video card: `provider`, `label`, `url`, `thumbnailUrl` (remapped, "" for none).
    Q_PROPERTY(QVariantList videoCards READ videoCards NOTIFY partsChanged)
public:
    explicit MessageRichContentParts(QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &value);
    QString gifUrl() const { return m_gifUrl; }
    void setGifUrl(const QString &value);
    QString imageUrl() const { return m_imageUrl; }
    void setImageUrl(const QString &value);
    QString videoUrl() const { return m_videoUrl; }
    void setVideoUrl(const QString &value);
    QString audioUrl() const { return m_audioUrl; }
    void setAudioUrl(const QString &value);
    QString videoFileUrl() const { return m_videoFileUrl; }
    void setVideoFileUrl(const QString &value);

    bool hasText() const { return m_hasText; }
    bool hasLinks() const { return !m_links.isEmpty(); }
    QString shownText() const { return m_shownText; }
    QString gifSource() const { return m_gifSource; }
    QString imageSource() const { return m_imageSource; }
    QString audioSource() const { return m_audioSource; }
    QString videoFileSource() const { return m_videoFileSource; }
    QVariantList videoCards() const { return m_videoCards; }
    /// The URLs of the text's link spans, in order.
    const QStringList &links() const { return m_links; }

    // A view sets every field at creation: the parts are made once, when it is complete.
    void classBegin() override { m_building = true; }
    void componentComplete() override;

signals:
    void inputChanged();
    void partsChanged();

private:
    void setInput(QString &field, const QString &value);
    void rebuild();

    QString m_text, m_gifUrl, m_imageUrl, m_videoUrl, m_audioUrl, m_videoFileUrl;
    bool m_hasText = false;
    QString m_shownText;
    QStringList m_links;
    QString m_gifSource, m_imageSource, m_audioSource, m_videoFileSource;
    QVariantList m_videoCards;
    bool m_building = false;
};

/// The message-body rules for views: media sizes, the MM:SS clock, which media may load, and the one
/// road out of a message to the system's browser or mail client.
class RichContentRules : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(RichContent)
    QML_SINGLETON
    /// The system's colour emoji font, for views that show emoji alone (the emoji sheet, reactions):
    /// a text font that holds black-and-white emoji would otherwise draw them.
    Q_PROPERTY(QString emojiFamily READ emojiFamily CONSTANT)
public:
    explicit RichContentRules(QObject *parent = nullptr) : QObject(parent) {}

    static QString emojiFamily();

    /// The media width for a window of that width (a private conversation in the split view passes
    /// `compact`).
    Q_INVOKABLE double mediaWidthFor(double windowWidth, bool compact = false) const {
        return RichContent::mediaWidthFor(windowWidth, compact);
    }
    Q_INVOKABLE double gifMaxHeight(double mediaWidth) const { return RichContent::gifMaxHeight(mediaWidth); }
    Q_INVOKABLE double imageMaxHeight(double mediaWidth) const {
        return RichContent::imageMaxHeight(mediaWidth);
    }
    Q_INVOKABLE double voiceWidth(double mediaWidth) const { return RichContent::voiceWidth(mediaWidth); }
    Q_INVOKABLE double cardHeight(double mediaWidth) const { return RichContent::cardHeight(mediaWidth); }
    Q_INVOKABLE QSizeF displaySize(double width, double height, double maxWidth, double maxHeight) const {
        return RichContent::displaySize(QSizeF(width, height), maxWidth, maxHeight);
    }
    Q_INVOKABLE QString formatClock(double milliseconds) const {
        return RichContent::formatClock(static_cast<qint64>(milliseconds));
    }
    Q_INVOKABLE bool isWebMedia(const QString &url) const { return RichContent::isWebMedia(url); }
    /// Opens a link of a message (a link, the image, a video file, a video card): parsed strictly,
    /// and only an http, https or mailto link reaches the system; anything else does nothing.
    Q_INVOKABLE void open(const QString &url) const;
};
