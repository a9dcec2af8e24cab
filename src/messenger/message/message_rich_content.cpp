/*
 * Turns the raw fields of a message into what its view draws, and holds the sizing and clock rules
 * for its media. A changed input emits inputChanged, which runs rebuild: the text is cut to its
 * shown part, split into plain and link spans, and made into HTML only when a link remains. Media
 * URLs are remapped and video cards collected in the same pass, and one partsChanged announces the
 * whole result. While QML is still creating the object, rebuild does nothing until
 * componentComplete.
 */
#include "messenger/message/message_rich_content.h"

#include "platform/url_launcher.h"
#include "utils/link_rules.h"
#include "utils/site_origin.h"

#include <QSet>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace RichContent {

QString shownPart(const QString &text, bool *cut) {
    if (cut)
        *cut = text.size() > kMaxShownChars;
    if (text.size() <= kMaxShownChars)
        return text;
    qsizetype end = kMaxShownChars;
    // Looks at indexes 4000 down to 3801; index 4000 exists because the text is longer than that.
    // A blank at 3950 leaves 3950 characters, without the blank itself.
    for (qsizetype i = kMaxShownChars; i > kMaxShownChars - 200; --i) {
        if (text.at(i).isSpace()) {
            end = i;
            break;
        }
    }
    // A high surrogate at the end has lost its other half to the cut, so it is left out too.
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

QList<TextSpan> textSpans(const QString &text) {
    QList<TextSpan> spans;
    qsizetype cursor = 0;
    // Adds the text between the cursor and `end`, and nothing when that is empty, as before a link
    // that opens the text.
    auto plainUpTo = [&](qsizetype end) {
        if (end > cursor)
            spans.append(TextSpan{text.mid(cursor, end - cursor), false});
    };
    auto matches = urlInTextPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        QString link = match.captured(0);
        link.remove(trailingPunctuationPattern());
        plainUpTo(match.capturedStart(0));
        spans.append(TextSpan{link, true});
        // The cut characters belong to the plain text that follows.
        cursor = match.capturedStart(0) + link.size();
    }
    plainUpTo(text.size());
    return spans;
}

namespace {

// Escaped, with its line breaks and its runs of blanks (which HTML would collapse) kept.
QString escapeText(const QString &text) {
    QString kept = text;
    kept.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString spaced;
    spaced.reserve(kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const QChar c = kept.at(i);
        // Looks at the source, not at the output, so every blank after the first in a run is
        // replaced: three blanks become one blank and two no-break spaces.
        const bool repeated = c == QLatin1Char(' ') && i > 0 && kept.at(i - 1) == QLatin1Char(' ');
        spaced.append(repeated ? QChar(0x00A0) : c);
    }
    QString out = spaced.toHtmlEscaped();
    // Done after the escaping, which would otherwise turn the <br> tags into visible text.
    out.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return out;
}

} // namespace

QString spansToHtml(const QList<TextSpan> &spans) {
    QString html;
    for (const TextSpan &span : spans) {
        if (span.link)
            html += QStringLiteral("<a href=\"%1\"><b>%1</b></a>").arg(span.text.toHtmlEscaped());
        else
            html += escapeText(span.text);
    }
    return html;
}

QList<VideoLinkInfo> videoCards(const QString &videoUrl, const QString &text) {
    QList<VideoLinkInfo> cards;
    QSet<QString> seen;
    auto add = [&](const VideoLinkInfo &link) {
        if (seen.contains(link.url()))
            return;
        seen.insert(link.url());
        cards.append(link);
    };
    if (const std::optional<VideoLinkInfo> given = parseVideoLink(videoUrl))
        add(*given);
    for (const VideoLinkInfo &link : extractVideoLinks(text))
        add(link);
    return cards;
}

// The comparison is case-sensitive: the provider must come in lower case to get its own label.
QString providerLabel(const QString &provider) {
    if (provider == QLatin1String("youtube"))
        return QStringLiteral("YouTube");
    if (provider == QLatin1String("dailymotion"))
        return QStringLiteral("Dailymotion");
    if (provider == QLatin1String("vimeo"))
        return QStringLiteral("Vimeo");
    return QStringLiteral("Vidéo");
}

// A window of 800 gives 336, and one of 1000 would give 420 but is held at 360. Compact, 600 gives
// 228.
double mediaWidthFor(double windowWidth, bool compact) {
    return compact ? std::clamp(0.38 * windowWidth, 200.0, 300.0)
                   : std::clamp(0.42 * windowWidth, 240.0, 360.0);
}

// A width of 336 gives 252; the widest, 360, would give 270 and is held at 260.
double gifMaxHeight(double mediaWidth) {
    return std::clamp(0.75 * mediaWidth, 160.0, 260.0);
}

double imageMaxHeight(double mediaWidth) {
    return std::clamp(0.9 * mediaWidth, 180.0, 300.0);
}

double voiceWidth(double mediaWidth) {
    return std::clamp(mediaWidth, 200.0, 320.0);
}

double cardHeight(double mediaWidth) {
    return mediaWidth * 9.0 / 16.0;
}

QSizeF displaySize(QSizeF picture, double maxWidth, double maxHeight) {
    // A side of zero or less becomes 1, which keeps the divisions below defined.
    const double w = picture.width() > 0 ? picture.width() : 1.0;
    const double h = picture.height() > 0 ? picture.height() : 1.0;
    // With bounds of 336 by 252, a 1000 by 500 picture gets 0.336 and shows at 336 by 168; a 100
    // by 50 one stops at 1.25 and shows at 125 by 62.5.
    double scale = std::min({maxWidth / w, maxHeight / h, 1.25});
    // The floor wins over the bounds: a side of 100000 with a bound of 336 is shown 1000 long.
    if (scale < 0.01)
        scale = 0.01;
    return QSizeF(w * scale, h * scale);
}

// Part seconds are dropped and hours do not show: 75400 ms reads "01:15", and 3725000 ms (62
// minutes and 5 seconds) reads "02:05".
QString formatClock(qint64 milliseconds) {
    const qint64 seconds = milliseconds / 1000;
    return QStringLiteral("%1:%2")
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

bool isWebMedia(const QString &url) {
    return !LinkRules::webImageAddress(url).isEmpty();
}

} // namespace RichContent

MessageRichContentParts::MessageRichContentParts(QObject *parent) : QObject(parent) {
    // The setters thus need no call to rebuild. An object made outside QML, without classBegin,
    // rebuilds at each changed field.
    connect(this, &MessageRichContentParts::inputChanged, this, &MessageRichContentParts::rebuild);
}

void MessageRichContentParts::setInput(QString &field, const QString &value) {
    if (field == value)
        return;
    field = value;
    emit inputChanged();
}

void MessageRichContentParts::setText(const QString &value) {
    setInput(m_text, value);
}
void MessageRichContentParts::setGifUrl(const QString &value) {
    setInput(m_gifUrl, value);
}
void MessageRichContentParts::setImageUrl(const QString &value) {
    setInput(m_imageUrl, value);
}
void MessageRichContentParts::setVideoUrl(const QString &value) {
    setInput(m_videoUrl, value);
}
void MessageRichContentParts::setAudioUrl(const QString &value) {
    setInput(m_audioUrl, value);
}
void MessageRichContentParts::setVideoFileUrl(const QString &value) {
    setInput(m_videoFileUrl, value);
}
void MessageRichContentParts::componentComplete() {
    // Cleared first, since rebuild returns at once while it is set.
    m_building = false;
    rebuild();
}

void MessageRichContentParts::rebuild() {
    if (m_building)
        return;
    bool cut = false;
    const QString shown = RichContent::shownPart(m_text, &cut);
    m_hasText = !shown.trimmed().isEmpty();
    m_links.clear();
    m_shownText.clear();
    if (m_hasText) {
        QList<RichContent::TextSpan> spans = RichContent::textSpans(shown);
        // A link that the cut went through would open another address than the one written.
        if (cut && !spans.isEmpty() && spans.last().link && !m_text.at(shown.size()).isSpace())
            spans.last().link = false;
        // Added after the link test, which needs the real last span, and as a span of its own so
        // that it stays out of the link's address.
        if (cut)
            spans.append(RichContent::TextSpan{QStringLiteral("…"), false});
        for (const RichContent::TextSpan &span : spans) {
            if (span.link)
                m_links.append(span.text);
        }
        // Without links the text is left unescaped, so a view must look at hasLinks before it
        // reads this as HTML.
        m_shownText =
            m_links.isEmpty() ? (cut ? shown + QStringLiteral("…") : shown) : RichContent::spansToHtml(spans);
    }
    m_gifSource = SiteOrigin::remapMediaUrl(m_gifUrl);
    m_imageSource = SiteOrigin::remapMediaUrl(m_imageUrl);
    m_audioSource = SiteOrigin::remapMediaUrl(m_audioUrl);
    m_videoFileSource = SiteOrigin::remapMediaUrl(m_videoFileUrl);
    m_videoCards.clear();
    // Built from the shown part, so a video link in the part left out gets no card.
    for (const VideoLinkInfo &card : RichContent::videoCards(m_videoUrl.trimmed(), shown)) {
        m_videoCards.append(QVariantMap{
            {QStringLiteral("provider"), card.provider()},
            {QStringLiteral("label"), RichContent::providerLabel(card.provider())},
            {QStringLiteral("url"), card.url()},
            {QStringLiteral("thumbnailUrl"),
             card.thumbnailUrl() ? SiteOrigin::remapMediaUrl(*card.thumbnailUrl()) : QString()},
        });
    }
    // Emitted once, after every part is set, so that bindings do not read a mix of old and new
    // parts.
    emit partsChanged();
}

QString RichContentRules::emojiFamily() {
#if defined(Q_OS_WIN)
    return QStringLiteral("Segoe UI Emoji");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("Apple Color Emoji");
#else
    return QStringLiteral("Noto Color Emoji");
#endif
}

void RichContentRules::open(const QString &url) const {
    // Strict parsing refuses a malformed address instead of repairing it; an empty text is not
    // valid either and opens nothing.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (parsed.isValid())
        openWebLink(parsed);
}
