/*
 * Holds what the composer has picked in one m_choices record and runs the publish, image and share
 * requests as coroutines. Constant tables turn stored keys into labels and colours, for the sheets
 * as well as for the chips. Each choose method and remove() copies m_choices, edits the copy and
 * hands it to setChoices(), so bindings see one change however many fields moved. The object may
 * be deleted while a request is pending, so those three coroutines hold a QPointer and test it
 * after an await before touching members. Publishing and uploading share busyChanged, because
 * canPublish depends on both.
 */
#include "community/community_composer_state.h"

#include "platform/file_picker.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service.h"
#include "theme/text_contrast.h"
#include "utils/app_error.h"
#include "utils/site_origin.h"
#include "utils/upload_rules.h"

#include <QPointer>
#include <QVariantMap>
#include <array>

namespace {

struct Choice {
    const char *key;
    const char *emoji;
    const char *label;
};

struct Background {
    const char *key;
    const char *label;
    QRgb from;
    QRgb to;
};

constexpr std::array kMoods{
    Choice{"happy", "😊", "Heureux(se)"},
    Choice{"loved", "😍", "Amoureux(se)"},
    Choice{"thankful", "🙏", "Reconnaissant(e)"},
    Choice{"strong", "💪", "Fort(e)"},
    Choice{"tired", "😴", "Fatigué(e)"},
    Choice{"sad", "😢", "Triste"},
    Choice{"angry", "😠", "En colère"},
    Choice{"excited", "🤩", "Excité(e)"},
    Choice{"chill", "😌", "Zen"},
};

constexpr std::array kActivities{
    Choice{"gaming", "🎮", "Jouer"},      Choice{"streaming", "📺", "Regarder"},
    Choice{"listening", "🎧", "Écouter"}, Choice{"reading", "📖", "Lire"},
    Choice{"coding", "💻", "Coder"},      Choice{"party", "🎉", "Faire la fête"},
    Choice{"workout", "🏃", "Sport"},     Choice{"cooking", "🍳", "Cuisiner"},
};

// The emoji is empty here, and choiceText() trims the gap it leaves. "gaming" is also an activity
// key with another label, so a key means something only together with its table.
constexpr std::array kLifeEvents{
    Choice{"work", "", "Professionnel"},
    Choice{"education", "", "Éducation"},
    Choice{"relationship", "", "Situation amoureuse"},
    Choice{"home_life", "", "Maison et style de vie"},
    Choice{"family", "", "Famille"},
    Choice{"travel", "", "Voyage"},
    Choice{"gaming", "", "Centres d’intérêt"},
    Choice{"health_sport", "", "Bien-être"},
    Choice{"milestone", "", "Jalons et succès"},
    Choice{"celebration", "", "Célébration"},
    Choice{"other", "", "Autre"},
};

// Colours are 0xAARRGGBB, with full alpha throughout; fieldFill() lowers the alpha itself.
constexpr std::array kBackgrounds{
    Background{"coral", "Corail", 0xFFFF416C, 0xFFFF4B2B},
    Background{"sky", "Ciel", 0xFF0072FF, 0xFF00C6FF},
    Background{"mint", "Menthe", 0xFF059669, 0xFF34D399},
    Background{"lavender", "Lavande", 0xFF7C3AED, 0xFFC026D3},
    Background{"sunshine", "Soleil", 0xFFF7971E, 0xFFFFD200},
    Background{"rose", "Rose", 0xFFFF0844, 0xFFFFB199},
    Background{"sunset", "Coucher", 0xFFEE0979, 0xFFFF6A00},
    Background{"ocean", "Océan", 0xFF0052D4, 0xFF6FB1FC},
    Background{"grape", "Raisin", 0xFF4A00E0, 0xFF8E2DE2},
    Background{"night", "Nuit", 0xFF0B1020, 0xFF334155},
    Background{"zentrovia", "Zentrovia", 0xFFFD895A, 0xFF1E73BE},
    Background{"neon", "Néon", 0xFF84CC16, 0xFFFDE047},
};

// Linear search that returns a pointer into the constant table, so the result stays valid for the
// life of the program. No entry has an empty key, so an unset choice gives null just as an unknown
// key does.
template <typename Table> const auto *find(const Table &table, const QString &key) {
    for (const auto &entry : table) {
        if (key == QLatin1String(entry.key))
            return &entry;
    }
    // The cast gives this return the same pointer type as &entry; a bare nullptr would not match
    // the deduced return type.
    return static_cast<decltype(&table[0])>(nullptr);
}

QString choiceText(const Choice *choice, const QString &key) {
    if (!choice)
        return key; // an unknown key shows as itself, with no emoji
    // Trimming removes the leading space when the emoji is empty: "" + " " + "Voyage" becomes
    // "Voyage".
    return (QString::fromUtf8(choice->emoji) + QLatin1Char(' ') + QString::fromUtf8(choice->label)).trimmed();
}

// Works for the Choice tables only; backgrounds carry colours and are listed by textBackgrounds().
// The empty key given to choiceText() is never shown, since it serves only a null choice.
template <typename Table> QVariantList choicesOf(const Table &table) {
    QVariantList list;
    for (const Choice &entry : table) {
        list.append(QVariantMap{{QStringLiteral("key"), QString::fromLatin1(entry.key)},
                                {QStringLiteral("emoji"), QString::fromUtf8(entry.emoji)},
                                {QStringLiteral("label"), QString::fromUtf8(entry.label)},
                                {QStringLiteral("text"), choiceText(&entry, {})}});
    }
    return list;
}

// The kinds passed here are words that remove() also accepts, so a chip's kind can be handed
// straight back to take it away. Keep the two in step.
QVariantMap chip(const char *kind, const QString &text) {
    return QVariantMap{{QStringLiteral("kind"), QLatin1String(kind)}, {QStringLiteral("text"), text}};
}

} // namespace

bool CommunityComposerState::Choices::isEmpty() const {
    // A detail without a life-event kind is nothing to publish by itself.
    return imageUrl.isEmpty() && gifUrl.isEmpty() && textBg.isEmpty() && mood.isEmpty() &&
           activity.isEmpty() && lifeEvent.isEmpty();
}

CommunityComposerState::CommunityComposerState(QObject *parent) : QObject(parent) {}

// Writing back the same text emits nothing, which keeps a two-way binding with the field from
// looping.
void CommunityComposerState::setText(const QString &text) {
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

// Only the preview is remapped: m_choices keeps the URL as chosen, and that one is published.
QString CommunityComposerState::gifPreviewUrl() const {
    return SiteOrigin::remapMediaUrl(m_choices.gifUrl.trimmed());
}

// An image or GIF gets no chip. A life-event detail shows only behind its kind, as in "Voyage —
// Rome"; without a kind it is left out.
QVariantList CommunityComposerState::chips() const {
    QVariantList list;
    if (!m_choices.mood.isEmpty())
        list.append(chip("mood", moodText(m_choices.mood)));
    if (!m_choices.activity.isEmpty())
        list.append(chip("activity", activityText(m_choices.activity)));
    if (!m_choices.lifeEvent.isEmpty()) {
        QString text = lifeEventLabel(m_choices.lifeEvent);
        if (!m_choices.lifeEventDetail.isEmpty())
            text += QStringLiteral(" — ") + m_choices.lifeEventDetail;
        list.append(chip("lifeEvent", text));
    }
    if (!m_choices.textBg.isEmpty())
        list.append(chip("textBg", tr("Fond ") + textBgLabel(m_choices.textBg)));
    return list;
}

// No background and a key missing from the table both give transparent.
QColor CommunityComposerState::fieldFill() const {
    const Background *background = find(kBackgrounds, m_choices.textBg);
    if (!background)
        return QColor(Qt::transparent);
    QColor colour = QColor::fromRgba(background->from);
    colour.setAlphaF(0.18f);
    return colour;
}

QString CommunityComposerState::moodText(const QString &key) {
    return choiceText(find(kMoods, key), key);
}

QString CommunityComposerState::activityText(const QString &key) {
    return choiceText(find(kActivities, key), key);
}

QString CommunityComposerState::lifeEventLabel(const QString &key) {
    const Choice *choice = find(kLifeEvents, key);
    return choice ? QString::fromUtf8(choice->label) : key;
}

QString CommunityComposerState::textBgLabel(const QString &key) {
    const Background *background = find(kBackgrounds, key);
    return background ? QString::fromUtf8(background->label) : key;
}

QVariantList CommunityComposerState::moods() {
    return choicesOf(kMoods);
}

QVariantList CommunityComposerState::activities() {
    return choicesOf(kActivities);
}

QVariantList CommunityComposerState::lifeEvents() {
    return choicesOf(kLifeEvents);
}

QVariantList CommunityComposerState::textBackgrounds() {
    QVariantList list;
    for (const Background &entry : kBackgrounds) {
        // The label sits in the middle of its tile's gradient: white there reads at 1.6:1 on "Néon"
        // and under 4.5:1 on most of the bright ones, so it takes the ink that reads on the middle.
        const QColor from = QColor::fromRgba(entry.from);
        const QColor to = QColor::fromRgba(entry.to);
        // Averages each channel of the two ends. For "neon", red is (132 + 253) / 2 = 192.5, green
        // (204 + 224) / 2 = 214 and blue (22 + 71) / 2 = 46.5, all worked out as fractions of 1.
        const QColor middle =
            QColor::fromRgbF((from.redF() + to.redF()) / 2, (from.greenF() + to.greenF()) / 2,
                             (from.blueF() + to.blueF()) / 2);
        list.append(QVariantMap{{QStringLiteral("key"), QString::fromLatin1(entry.key)},
                                {QStringLiteral("label"), QString::fromUtf8(entry.label)},
                                {QStringLiteral("from"), from},
                                {QStringLiteral("to"), to},
                                {QStringLiteral("ink"), TextContrast::inkOn(middle)}});
    }
    return list;
}

bool CommunityComposerState::looksLikeImage(const QByteArray &head) {
    return UploadRules::looksLikeImage(head);
}

QString CommunityComposerState::imageProblem(const QString &filePath) {
    return UploadRules::problem(filePath, UploadRules::Kind::Image);
}

// The one place where m_choices is replaced. The comparison covers all the fields, so choosing the
// same thing again stays silent.
void CommunityComposerState::setChoices(const Choices &choices) {
    if (choices == m_choices)
        return;
    m_choices = choices;
    emit choicesChanged();
}

void CommunityComposerState::setPublishing(bool publishing) {
    if (publishing == m_publishing)
        return;
    m_publishing = publishing;
    emit busyChanged();
}

void CommunityComposerState::notify(const QString &text) {
    TransientNotifications::instance().show(text);
}

// Image, GIF and background exclude one another, so choosing a GIF drops the other two in the same
// change.
void CommunityComposerState::chooseGif(const QString &url) {
    if (url.isEmpty())
        return;
    Choices next = m_choices;
    next.gifUrl = url;
    next.imageUrl.clear();
    next.textBg.clear();
    setChoices(next);
}

void CommunityComposerState::chooseTextBg(const QString &key) {
    Choices next = m_choices;
    next.textBg = key;
    if (!key.isEmpty()) {
        next.imageUrl.clear();
        next.gifUrl.clear();
    }
    setChoices(next);
}

void CommunityComposerState::chooseMoodActivity(const QString &mood, const QString &activity) {
    Choices next = m_choices;
    next.mood = mood;
    next.activity = activity;
    setChoices(next);
}

// A detail given with an empty kind is stored all the same, but chips() does not show it and
// Choices::isEmpty() does not count it.
void CommunityComposerState::chooseLifeEvent(const QString &kind, const QString &detail) {
    Choices next = m_choices;
    next.lifeEvent = kind;
    next.lifeEventDetail = detail.trimmed();
    setChoices(next);
}

// An unknown kind matches no branch, so the copy stays equal to m_choices and setChoices() emits
// nothing.
void CommunityComposerState::remove(const QString &kind) {
    Choices next = m_choices;
    if (kind == QLatin1String("image"))
        next.imageUrl.clear();
    else if (kind == QLatin1String("gif"))
        next.gifUrl.clear();
    else if (kind == QLatin1String("mood"))
        next.mood.clear();
    else if (kind == QLatin1String("activity"))
        next.activity.clear();
    else if (kind == QLatin1String("textBg"))
        next.textBg.clear();
    else if (kind == QLatin1String("lifeEvent")) {
        // Kind and detail go together: a detail left behind would have no chip, yet runPublish()
        // would still send it.
        next.lifeEvent.clear();
        next.lifeEventDetail.clear();
    }
    setChoices(next);
}

// The returned task is dropped on purpose. A QCoro task runs at once up to its first suspension,
// so m_publishing is already set when this returns and a second tap is refused by canPublish().
void CommunityComposerState::publish() {
    if (!canPublish())
        return;
    runPublish();
}

QCoro::Task<> CommunityComposerState::runOnPosted() {
    if (!m_onPosted)
        co_return;
    try {
        // Members are not used after this await, so no QPointer is needed even if the follow-up
        // outlives the composer.
        co_await m_onPosted();
    } catch (const std::exception &) {
        // The post went out: the feed shows its own failure, the composer does not invite a resend.
    }
}

QCoro::Task<> CommunityComposerState::runPublish() {
    QPointer<CommunityComposerState> self(this);
    // The raw text is kept beside the trimmed one because the later comparison is with the field's
    // content. If " Salut " was typed, "Salut" is sent, and comparing that with the field would
    // never match.
    const QString sentText = m_text;
    const QString content = m_text.trimmed();
    const Choices sent = m_choices;
    // Leaves before the publishing flag is set, so an empty post causes no busy flicker and no
    // request. Text alone or one choice alone is enough to go on.
    if (content.isEmpty() && sent.isEmpty())
        co_return;
    setPublishing(true);
    try {
        const WpApiService api;
        WpApiService::CommunityPostOptions options;
        options.gifUrl = sent.gifUrl;
        options.mood = sent.mood;
        options.activity = sent.activity;
        options.textBg = sent.textBg;
        options.lifeEvent = sent.lifeEvent;
        options.lifeEventDetail = sent.lifeEventDetail;
        co_await api.createCommunityPost(content, sent.imageUrl, options);
    } catch (const std::exception &error) {
        // The state may have been deleted during the request; this test must come before any
        // member is used, notify() included.
        if (!self)
            co_return;
        notify(QStringLiteral("Erreur publication: ") + errorDisplay(error));
        setPublishing(false);
        co_return;
    }
    if (!self)
        co_return;
    // Only what was sent goes: text typed or a choice made meanwhile stays.
    if (m_text == sentText)
        setText(QString());
    // Starts from the choices as they are now, not from the sent copy, so that changes made during
    // the request survive.
    Choices next = m_choices;
    // Clears a field only if it still holds what was sent. An image whose upload ended meanwhile
    // differs from the empty URL that was sent, so it stays for the next post.
    const auto clearSent = [](QString &now, const QString &was) {
        if (now == was)
            now.clear();
    };
    clearSent(next.imageUrl, sent.imageUrl);
    clearSent(next.gifUrl, sent.gifUrl);
    clearSent(next.mood, sent.mood);
    clearSent(next.activity, sent.activity);
    clearSent(next.textBg, sent.textBg);
    // The pair is compared as a whole: if only the detail was edited meanwhile, both kind and
    // detail stay, since the detail needs its kind.
    if (next.lifeEvent == sent.lifeEvent && next.lifeEventDetail == sent.lifeEventDetail) {
        next.lifeEvent.clear();
        next.lifeEventDetail.clear();
    }
    setChoices(next);
    notify(tr("Publication envoyée."));
    // Released before the follow-up, so the composer is usable again while the host is still
    // reloading.
    setPublishing(false);
    co_await runOnPosted();
}

void CommunityComposerState::pickImage() {
    runPickImage();
}

// Goes through pick, check and upload. Failures of the first two steps end in the first catch; the
// upload has its own, because by then the pick has a number that must be settled.
QCoro::Task<> CommunityComposerState::runPickImage() {
    QPointer<CommunityComposerState> self(this);
    std::optional<QString> file;
    try {
        FilePicker *picker = FilePicker::instance();
        if (!picker)
            throw AppError(QStringLiteral("Sélecteur de fichiers indisponible."));
        FilePicker::ImageRequest request;
        request.quality = 90;
        request.maxWidth = 0; // no size limit
        file = co_await picker->pickImage(request);
        // No file means nothing was picked, which ends without a notice.
        if (!self || !file)
            co_return;
        // The result is not read, so only an exception from the check stops the upload.
        co_await UploadRules::check(*file, UploadRules::Kind::Image);
        if (!self)
            co_return;
    } catch (const std::exception &error) {
        if (self)
            notify(QStringLiteral("Erreur image: ") + errorDisplay(error));
        co_return;
    }

    // Numbered only after the check, so a cancelled or refused pick leaves an earlier upload in
    // charge. With uploads 1 and 2 running, the generation is 2: when 1 ends it differs and is
    // ignored, and `uploading` stays true until 2 ends and m_uploadDone becomes 2.
    const quint64 upload = ++m_uploadGeneration;
    emit busyChanged();
    QString url;
    // The failure is kept as text rather than shown in the catch, so a superseded upload stays
    // silent whether it failed or succeeded.
    QString failure;
    try {
        const WpApiService api;
        url = co_await api.uploadCommunityImage(*file);
    } catch (const std::exception &error) {
        failure = errorDisplay(error);
    }
    // `self` must be tested first, as m_uploadGeneration belongs to the object that may be gone.
    if (!self || upload != m_uploadGeneration)
        co_return; // the page closed, or a later pick decides
    // Settled for a failure too; otherwise `uploading` would stay true and block publishing.
    m_uploadDone = upload;
    emit busyChanged();
    if (!failure.isEmpty()) {
        notify(QStringLiteral("Erreur image: ") + failure);
        co_return;
    }
    // Copied after the upload, so a mood or activity chosen while it ran is kept. A GIF or
    // background chosen meanwhile gives way to the image.
    Choices next = m_choices;
    next.imageUrl = url;
    next.gifUrl.clear();
    next.textBg.clear();
    setChoices(next);
    notify(tr("Image ajoutée."));
}

void CommunityComposerState::shareArticle(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    runShare(trimmed);
}

// The text is taken by value because the coroutine outlives shareArticle(), whose local string a
// reference would leave dangling. Sharing touches neither the choices nor the publishing flag.
QCoro::Task<> CommunityComposerState::runShare(QString text) {
    QPointer<CommunityComposerState> self(this);
    bool isNumber = false;
    // Succeeds only if the whole text is a number: "123" is sent as an id, while "123a" or a
    // number too large for qint64 is sent as a link.
    const qint64 postId = text.toLongLong(&isNumber);
    std::optional<qint64> id;
    std::optional<QString> url;
    if (isNumber)
        id = postId;
    else
        url = text;
    try {
        const WpApiService api;
        co_await api.shareCommunityArticle(id, url);
    } catch (const std::exception &error) {
        if (self)
            notify(QStringLiteral("Erreur partage: ") + errorDisplay(error));
        co_return;
    }
    if (!self)
        co_return;
    notify(tr("Article partagé."));
    co_await runOnPosted();
}
