#include "account/public_profile_screen_state.h"

#include "models/community_post_record.h"
#include "platform/file_picker.h"
#include "platform/url_launcher.h"
#include "services/member_facts.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service.h"
#include "utils/app_error.h"
#include "utils/content_rules.h"
#include "utils/json_utils.h"
#include "utils/link_rules.h"
#include "utils/site_origin.h"
#include "utils/video_link_utils.h"
#include "widgets/app_navigator.h"
#include "widgets/app_pages.h"

#include <QJsonArray>
#include <QPointer>
#include <QUrl>

namespace {

enum RelationAction { Follow, AcceptFriend, SendFriend };

QString textAt(const QJsonObject &object, const char *key) {
    return Json::text(object.value(QLatin1String(key)));
}

QVariantList gamesOf(const QJsonArray &games) {
    QVariantList list;
    for (const QJsonValue &value : games) {
        const QJsonObject game = value.toObject();
        QString name = textAt(game, "name");
        if (name.isEmpty())
            name = QStringLiteral("Jeu");
        list.append(
            QVariantMap{{QStringLiteral("name"), name},
                        {QStringLiteral("imageUrl"), SiteOrigin::remapMediaUrl(textAt(game, "image_url"))}});
    }
    return list;
}

// One chip per entry whose value, as text and trimmed, is not blank.
QStringList chipsOf(const QList<PublicProfileRecord::Handle> &handles, bool withValue) {
    QStringList chips;
    for (const auto &[key, handle] : handles) {
        const QString value = Json::text(handle);
        if (value.trimmed().isEmpty())
            continue;
        chips.append(withValue ? key + QStringLiteral(": ") + value : key);
    }
    return chips;
}

} // namespace

ProfileRelationButtons ProfileRelationButtons::of(const PublicProfileRecord &record) {
    const bool following = record.relationFlag(QStringLiteral("is_following"));
    const bool friend_ = record.relationFlag(QStringLiteral("is_friend"));
    const bool canAccept = record.relationFlag(QStringLiteral("can_accept_friend_request"));
    const bool requested = record.relationFlag(QStringLiteral("has_requested_friendship"));
    ProfileRelationButtons buttons;
    buttons.followLabel = following ? QStringLiteral("Ne plus suivre") : QStringLiteral("Suivre");
    buttons.followIcon = following ? QStringLiteral("person_remove") : QStringLiteral("person_add");
    if (friend_) {
        buttons.friendLabel = QStringLiteral("Ami");
        buttons.friendIcon = QStringLiteral("people");
    } else if (canAccept) {
        buttons.friendLabel = QStringLiteral("Accepter");
        buttons.friendIcon = QStringLiteral("hourglass_top");
    } else if (requested) {
        buttons.friendLabel = QStringLiteral("Demandé");
        buttons.friendIcon = QStringLiteral("hourglass_top");
    } else {
        buttons.friendLabel = QStringLiteral("Ajouter");
        buttons.friendIcon = QStringLiteral("handshake_outlined");
    }
    if (canAccept)
        buttons.friendPress = FriendPress::Accept;
    else if (!friend_ && !requested)
        buttons.friendPress = FriendPress::Send;
    return buttons;
}

ProfilePostView ProfilePostView::of(const QJsonObject &object) {
    const CommunityPostRecord post = CommunityPostRecord::fromJson(object);
    ProfilePostView view;
    const QString html = post.contentHtml();
    if (!html.trimmed().isEmpty())
        view.html = html;
    view.imageUrl = post.imageUrl();
    view.videoId = youtubeVideoId(post.videoUrl().trimmed()).value_or(QString());
    view.likesLine = post.likesText() + QStringLiteral(" j'aime");
    return view;
}

QVariantMap ProfilePostView::toMap() const {
    return QVariantMap{
        {QStringLiteral("html"), html},
        {QStringLiteral("imageUrl"), imageUrl},
        {QStringLiteral("videoId"), videoId},
        {QStringLiteral("videoThumbnail"), videoId.isEmpty() ? QString() : youtubeThumbnailUrl(videoId)},
        {QStringLiteral("likesLine"), likesLine}};
}

PublicProfileScreenState::PublicProfileScreenState(QObject *parent) : QObject(parent) {
    // Another page of the same member (or his card) may hear of a follow first.
    connect(&MemberFacts::instance(), &MemberFacts::followCountsChanged, this, [this](qint64 memberId) {
        if (memberId == this->memberId())
            emit changed();
    });
}

qint64 PublicProfileScreenState::count(const QString &key) const {
    if (const std::optional<FollowCounts> counts = MemberFacts::instance().followCounts(memberId())) {
        if (key == QLatin1String("followers"))
            return counts->followers;
        return key == QLatin1String("following") ? counts->following : counts->friends;
    }
    return m_record.stat(key);
}

void PublicProfileScreenState::setUserId(qint64 userId) {
    if (userId == m_userId)
        return;
    m_userId = userId;
    emit requestChanged();
}

void PublicProfileScreenState::setUsername(const QString &username) {
    if (username == m_username)
        return;
    m_username = username;
    emit requestChanged();
}

void PublicProfileScreenState::componentComplete() {
    if (m_started)
        return;
    m_started = true;
    retry();
}

QString PublicProfileScreenState::displayName() const {
    const QJsonObject profile = m_record.profile();
    for (const char *key : {"name", "username"}) {
        const QString text = textAt(profile, key);
        if (!text.trimmed().isEmpty())
            return text;
    }
    return QStringLiteral("Membre");
}

QString PublicProfileScreenState::handle() const {
    const QString username = textAt(m_record.profile(), "username");
    return username.isEmpty() ? QString() : QStringLiteral("@") + username;
}

QString PublicProfileScreenState::about() const {
    const QString about = textAt(m_record.profile(), "about_description");
    return about.trimmed().isEmpty() ? QString() : about;
}

QString PublicProfileScreenState::avatarUrl() const {
    return SiteOrigin::remapMediaUrl(textAt(m_record.profile(), "avatar_url"));
}

QString PublicProfileScreenState::bannerUrl() const {
    return SiteOrigin::remapMediaUrl(textAt(m_record.profile(), "banner_url"));
}

QString PublicProfileScreenState::initials() const {
    return ContentRules::memberInitials(displayName());
}

QString PublicProfileScreenState::profileLinkText() const {
    if (textAt(m_record.profile(), "profile_url").isEmpty())
        return {};
    return QStringLiteral("Voir sur ") + QUrl(SiteOrigin::origin()).host();
}

int PublicProfileScreenState::followers() const {
    return int(count(QStringLiteral("followers")));
}

int PublicProfileScreenState::following() const {
    return int(count(QStringLiteral("following")));
}

int PublicProfileScreenState::friends() const {
    return int(count(QStringLiteral("friends")));
}

QStringList PublicProfileScreenState::socialChips() const {
    const bool shown =
        isSelf() || Json::isTruthy(m_record.profile().value(QStringLiteral("privacy_show_socials")));
    return shown ? chipsOf(m_record.socialsInOrder(), false) : QStringList();
}

QStringList PublicProfileScreenState::gamingChips() const {
    return chipsOf(m_record.gamingHandlesInOrder(), true);
}

QVariantList PublicProfileScreenState::posts() const {
    QVariantList list;
    for (const QJsonValue &post : m_record.posts())
        list.append(ProfilePostView::of(post.toObject()).toMap());
    return list;
}

QVariantList PublicProfileScreenState::collectionGames() const {
    return gamesOf(m_record.collectionGames());
}

QVariantList PublicProfileScreenState::hypeGames() const {
    return gamesOf(m_record.hypeGames());
}

void PublicProfileScreenState::setDraft(const QString &draft) {
    if (draft == m_draft)
        return;
    m_draft = draft;
    emit draftChanged();
}

void PublicProfileScreenState::retry() {
    loadQuietly();
}

QCoro::Task<> PublicProfileScreenState::loadQuietly() {
    try {
        co_await refresh();
    } catch (const std::exception &) {
        // The failed view says it.
    }
}

QCoro::Task<> PublicProfileScreenState::refresh() {
    QPointer<PublicProfileScreenState> self(this);
    const int load = ++m_loads;
    m_status = LoadState::Loading;
    m_errorText.clear();
    emit changed();
    const qint64 userId = m_userId;
    const QString username = m_username.trimmed();
    std::optional<PublicProfileRecord> record;
    QString failure;
    try {
        const WpApiService api;
        record = co_await api.fetchPublicProfile(userId, username);
    } catch (const std::exception &error) {
        failure = errorDisplay(error);
    }
    if (!self || load != m_loads)
        co_return;
    if (record) {
        m_record = *record;
        m_buttons = ProfileRelationButtons::of(m_record);
        noteFacts(m_record);
        m_status = LoadState::Ready;
    } else {
        m_errorText = failure;
        m_status = LoadState::Failed;
    }
    ++m_generation;
    emit changed();
    if (!record)
        throw AppError(m_errorText);
}

void PublicProfileScreenState::noteFacts(const PublicProfileRecord &record) {
    MemberFacts &facts = MemberFacts::instance();
    const qint64 id = record.profileId();
    facts.noteFollowCounts(id, {record.stat(QStringLiteral("followers")),
                                record.stat(QStringLiteral("following")),
                                record.stat(QStringLiteral("friends"))});
    const QString status = textAt(record.profile(), "status");
    if (!status.isEmpty())
        facts.notePresence(id, status);
}

void PublicProfileScreenState::setRelationBusy(bool busy) {
    if (busy == m_relationBusy)
        return;
    m_relationBusy = busy;
    emit busyChanged();
}

void PublicProfileScreenState::toggleFollow() {
    runRelationAction(Follow);
}

void PublicProfileScreenState::pressFriend() {
    switch (m_buttons.friendPress) {
    case ProfileRelationButtons::FriendPress::Accept:
        runRelationAction(AcceptFriend);
        break;
    case ProfileRelationButtons::FriendPress::Send:
        runRelationAction(SendFriend);
        break;
    case ProfileRelationButtons::FriendPress::None:
        break;
    }
}

QCoro::Task<> PublicProfileScreenState::runRelationAction(int kind) {
    const qint64 id = memberId();
    if (m_relationBusy || id < 1 || isSelf())
        co_return;
    QPointer<PublicProfileScreenState> self(this);
    setRelationBusy(true);
    QString failure;
    try {
        const WpApiService api;
        if (kind == Follow)
            co_await api.toggleFollow(id);
        else if (kind == AcceptFriend)
            co_await api.acceptFriendRequest(id);
        else
            co_await api.sendFriendRequest(id);
        if (self)
            co_await self->refresh();
    } catch (const std::exception &error) {
        failure = errorDisplay(error);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        TransientNotifications::instance().show(failure);
    setRelationBusy(false);
}

void PublicProfileScreenState::openMessages() {
    const qint64 id = memberId();
    if (id < 1 || isSelf())
        return;
    AppPages::conversation(id, displayName(), avatarUrl());
}

void PublicProfileScreenState::openProfileLink() {
    const QUrl url(textAt(m_record.profile(), "profile_url").trimmed(), QUrl::StrictMode);
    if (url.isValid() && LinkRules::isWebUrl(url))
        openExternalUrl(url);
}

void PublicProfileScreenState::openVideo(const QString &videoId) {
    if (!videoId.isEmpty())
        openWebLink(QUrl(youtubeWatchUrl(videoId)));
}

void PublicProfileScreenState::editProfile() {
    editProfileTask();
}

QCoro::Task<> PublicProfileScreenState::editProfileTask() {
    QPointer<PublicProfileScreenState> self(this);
    co_await AppNavigator::instance().pushAndWait(AppNavigator::screen(QStringLiteral("EditProfileScreen")));
    if (self)
        co_await self->loadQuietly();
}

void PublicProfileScreenState::pickImage() {
    pickImageTask();
}

QCoro::Task<> PublicProfileScreenState::pickImageTask() {
    QPointer<PublicProfileScreenState> self(this);
    FilePicker *picker = FilePicker::instance();
    std::optional<QString> path;
    QString failure;
    try {
        if (!picker)
            throw AppError(QStringLiteral("Aucun sélecteur d’image disponible."));
        path = co_await picker->pickImage(FilePicker::ImageRequest{90, 1920});
    } catch (const std::exception &error) {
        failure = errorDisplay(error);
    }
    if (!self)
        co_return;
    if (!path) {
        if (!failure.isEmpty())
            TransientNotifications::instance().show(QStringLiteral("Erreur image: ") + failure);
        co_return;
    }
    const int pick = ++m_picks;
    ++m_uploads;
    emit busyChanged();
    QString url;
    try {
        const WpApiService api;
        const QString file = *path;
        url = co_await api.uploadCommunityImage(file);
    } catch (const std::exception &error) {
        failure = errorDisplay(error);
    }
    if (!self)
        co_return;
    --m_uploads;
    emit busyChanged();
    if (pick != m_picks)
        co_return; // a later pick replaces this one, whenever its upload ends
    if (!failure.isEmpty()) {
        TransientNotifications::instance().show(QStringLiteral("Erreur image: ") + failure);
        co_return;
    }
    m_pickedImageUrl = url;
    emit draftChanged();
    TransientNotifications::instance().show(QStringLiteral("Image ajoutée depuis la galerie."));
}

void PublicProfileScreenState::publish() {
    publishTask();
}

QCoro::Task<> PublicProfileScreenState::publishTask() {
    const QString content = m_draft.trimmed();
    if (content.isEmpty() || m_publishing || m_uploads > 0 || !isSelf())
        co_return;
    QPointer<PublicProfileScreenState> self(this);
    m_publishing = true;
    emit busyChanged();
    const QString imageUrl = m_pickedImageUrl;
    bool posted = false;
    QString failure;
    try {
        const WpApiService api;
        const WpApiService::CommunityPostOptions options;
        co_await api.createCommunityPost(content, imageUrl, options);
        posted = true;
    } catch (const std::exception &error) {
        failure = errorDisplay(error);
    }
    if (!self)
        co_return;
    if (posted) {
        m_draft.clear();
        m_pickedImageUrl.clear();
        emit draftChanged();
        TransientNotifications::instance().show(QStringLiteral("Publication envoyée."));
        try {
            co_await self->refresh();
        } catch (const std::exception &) {
            // The post is on the site: the failed view shows the reload's error, and no
            // "Erreur publication" invites the member to post it again.
        }
        if (!self)
            co_return;
    } else {
        TransientNotifications::instance().show(QStringLiteral("Erreur publication: ") + failure);
    }
    m_publishing = false;
    emit busyChanged();
}
