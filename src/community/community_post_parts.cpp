/*
 * Flattens one community post record into the ready values a post card draws. The record is walked
 * block by block, and what a post lacks keeps its default, so a false flag or an empty string is
 * how the card learns that a part is absent. The mood band and the gradient come from static
 * helpers that need no finished `CommunityPostParts`, and colour texts go through one parser that
 * falls back to the brand orange. Opening a link is separate: it holds no state and passes the
 * address through the link rules before the launcher.
 */
#include "community/community_post_parts.h"

#include "platform/url_launcher.h"
#include "utils/content_rules.h"
#include "utils/link_rules.h"
#include "utils/video_link_utils.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QVariantMap>

namespace {

constexpr QRgb kBrandOrange = 0xFFFC5F20;
constexpr QRgb kBrandOrangeDark = 0xFFE04F12;

// A free function has no class to name its translation context, so it is given here; changing it
// would cut these texts off from their translations. Without a translation the French source text
// comes back.
QString tr(const char *text) {
    return QCoreApplication::translate("CommunityPostCard", text);
}

QVariantMap line(const QString &text, const char *style) {
    return QVariantMap{{QStringLiteral("text"), text}, {QStringLiteral("style"), QLatin1String(style)}};
}

} // namespace

QColor CommunityPostParts::hexColour(const QString &text) {
    static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]{1,16}$"));
    QString digits = text.trimmed();
    // One "#" is taken out, so a second one stays and fails the digit check: "##FF0000" ends as
    // the brand orange.
    const qsizetype hash = digits.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        digits.remove(hash, 1);
    // "#1A2B3C" becomes "FF1A2B3C", an opaque colour. The length alone is tested here; six
    // characters that are not digits are caught by the next check.
    if (digits.size() == 6)
        digits.prepend(QStringLiteral("FF"));
    // Checked before the conversion because toULongLong in base 16 would also take a "0x" prefix.
    // Sixteen digits are the most that 64 bits can hold.
    if (!hexDigits.match(digits).hasMatch())
        return QColor::fromRgba(kBrandOrange);
    bool ok = false;
    const quint64 value = digits.toULongLong(&ok, 16);
    if (!ok)
        return QColor::fromRgba(kBrandOrange);
    // From nine digits on, the leading ones are cut off: "123456789" leaves 0x23456789, whose
    // alpha is 0x23.
    return QColor::fromRgba(QRgb(value & 0xFFFFFFFFu));
}

QVariantList CommunityPostParts::gradientOf(const QStringList &colors) {
    QVariantList stops;
    // A text that cannot be read still takes its place, as an orange stop, so the other colours
    // keep their order.
    for (const QString &colour : colors)
        stops.append(hexColour(colour));
    if (stops.isEmpty())
        return {QColor::fromRgba(kBrandOrange), QColor::fromRgba(kBrandOrangeDark)};
    if (stops.size() == 1)
        stops.append(stops.first());
    return stops;
}

QVariantList CommunityPostParts::moodLinesOf(const CommunityPostRecord::MoodActivity &band) {
    const bool moodOrActivity = band.mood || band.activity;
    QVariantList lines;
    // The two tests on the free text exclude each other, so it appears once at most: here above
    // the mood and activity as a plain line, or further down as a strong line when it stands
    // alone.
    if (!band.freeText.isEmpty() && moodOrActivity)
        lines.append(line(band.freeText, "plain"));
    // The blank that opens the label separates it from the emoji, and a translation has to keep
    // it. When the emoji is empty, trimmed() removes that blank again.
    if (band.mood)
        lines.append(line((band.mood->emoji + tr(" Humeur : ") + band.mood->label).trimmed(), "strong"));
    if (band.activity)
        lines.append(
            line((band.activity->emoji + tr(" Activité : ") + band.activity->label).trimmed(), "strong"));
    if (!band.freeText.isEmpty() && !moodOrActivity)
        lines.append(line(QStringLiteral("📝 ") + band.freeText, "strong"));
    if (!band.placeLabel.isEmpty())
        lines.append(line(QStringLiteral("📍 ") + band.placeLabel, "small"));
    return lines;
}

CommunityPostParts CommunityPostParts::of(const CommunityPostRecord &record) {
    CommunityPostParts parts;
    parts.authorName = record.authorName();
    parts.avatarUrl = record.authorAvatarUrl();
    parts.date = ContentRules::siteDateLabel(record.date(), true);
    if (const auto target = record.authorProfile()) {
        parts.opensAuthor = true;
        parts.authorId = target->userId;
        parts.authorUsername = target->username.value_or(QString());
    }

    if (const auto event = record.lifeEvent()) {
        parts.hasLifeEvent = true;
        parts.lifeEventLabel = event->label;
        parts.lifeEventDetail = event->detail;
        parts.lifeEventDate = ContentRules::siteDateLabel(event->date);
        parts.lifeEventImage = event->imageUrl;
    }
    if (const auto band = record.moodActivity())
        parts.moodLines = moodLinesOf(*band);

    // Exactly one content block, or none: a background with a slug takes the text (and nothing
    // shows without one); otherwise the HTML, else the plain text.
    const auto background = record.textBackground();
    const bool hasSlug = background && !background->slug.isEmpty();
    // Filled before the block is chosen, so an HTML post can carry a text here too; `contentKind`
    // decides what is drawn, not which strings are set.
    parts.contentText = record.contentText();
    if (hasSlug) {
        if (!parts.contentText.isEmpty()) {
            parts.contentKind = QStringLiteral("gradient");
            parts.gradientColors = gradientOf(background->colors);
            parts.gradientDarkText = background->darkText;
        }
    } else if (const QString html = record.contentHtml(); !html.isEmpty()) {
        parts.contentKind = QStringLiteral("html");
        parts.contentHtml = html;
    } else if (!parts.contentText.isEmpty()) {
        parts.contentKind = QStringLiteral("text");
    }

    parts.imageUrl = record.imageUrl();
    parts.gifUrl = record.gifUrl();
    const QString video = record.videoUrl();
    if (const std::optional<QString> id = youtubeVideoId(video)) {
        parts.youtubeId = *id;
        parts.youtubeThumbnail = youtubeThumbnailUrl(*id);
    } else if (!video.isEmpty()) {
        parts.videoLine = tr("Vidéo: ") + video;
    }

    if (const auto shared = record.sharedArticle()) {
        parts.hasSharedArticle = true;
        parts.sharedArticleLabel = shared->typeLabel.toUpper();
        parts.sharedArticleTitle = shared->title;
        parts.sharedArticleExcerpt = shared->excerpt;
        parts.sharedArticleImage = shared->imageUrl;
        parts.sharedArticleUrl = shared->url;
    }
    // Tested apart from the readable article: `hasSharedArticle` has to be set here as well, or
    // the card would have no place to say that the article is unavailable.
    if (record.sharesUnreadableArticle()) {
        parts.hasSharedArticle = true;
        parts.sharedArticleUnavailable = true;
    }

    for (const QString &keyword : record.keywords())
        parts.keywordChips.append(QLatin1Char('#') + keyword);
    parts.likesLine = record.likesText() + tr(" j'aime");
    return parts;
}

CommunityPostLinks::CommunityPostLinks(QObject *parent) : QObject(parent) {}

void CommunityPostLinks::openUrl(const QString &link) {
    openWebLink(LinkRules::openableLink(link));
}
