/*
 * Loads a member's public profile, shares its counts and presence with MemberFacts, and runs the
 * page's actions: follow and friend requests, editing, image upload and posting. Each load goes
 * through refresh(), which hands a good reply to show(); relation actions, a closed edit form and
 * a sent post all end in such a reload. The actions are coroutines, and those that touch the page
 * after a wait hold a QPointer to it, because the page may be destroyed meanwhile. The counters
 * m_loads and m_picks let a newer load or image pick override an older one that ends later.
 */
#include "account/public_profile_screen_state.h"

#include "platform/file_picker.h"
#include "platform/url_launcher.h"
#include "services/member_facts.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service.h"
#include "utils/app_error.h"
#include "utils/content_rules.h"
#include "utils/link_rules.h"
#include "utils/site_origin.h"
#include "utils/video_link_utils.h"
#include "widgets/app_navigator.h"
#include "widgets/app_pages.h"

#include <QPointer>
#include <QUrl>

namespace {

// Passed as an int to runRelationAction, since the header does not know this enum.
enum RelationAction { Follow, AcceptFriend, SendFriend };

// One chip per entry whose value, as text and trimmed, is not blank.
QStringList chipsOf(const QList<PublicProfileRecord::Handle> &handles, bool withValue) {
    QStringList chips;
    for (const auto &[key, value] : handles) {
        // For key "pc" and value "neo" the chip is "pc: neo" with withValue and "pc" without; a
        // value of spaces gives no chip.
        if (value.trimmed().isEmpty())
            continue;
        chips.append(withValue ? key + QStringLiteral(": ") + value : key);
    }
    return chips;
}

} // namespace

ProfileRelationButtons ProfileRelationButtons::of(const PublicProfileRecord::Relation &relation) {
    const bool following = relation.isFollowing;
    const bool friend_ = relation.isFriend;
    const bool canAccept = relation.canAcceptFriendRequest;
    const bool requested = relation.hasRequestedFriendship;
    ProfileRelationButtons buttons;
    buttons.followLabel = following ? QStringLiteral("Ne plus suivre") : QStringLiteral("Suivre");
    buttons.followIcon = following ? QStringLiteral("person_remove") : QStringLiteral("person_add");
    // The order decides the label when several flags are set: friendship hides a request to
    // accept, which hides a request already sent.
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
    // With only the requested flag set, the label is "Demandé" and the press stays None, so
    // pressing again sends no second request.
    if (canAccept)
        buttons.friendPress = FriendPress::Accept;
    else if (!friend_ && !requested)
        buttons.friendPress = FriendPress::Send;
    return buttons;
}

// The buttons are derived from an empty relation so that they have labels and icons before the
// first profile arrives.
PublicProfileScreenState::PublicProfileScreenState(QObject *parent)
    : QObject(parent), m_buttons(ProfileRelationButtons::of({})), m_posts(this), m_collectionGames(this),
      m_hypeGames(this) {
    // Another page of the same member (or his card) may hear of a follow first.
    connect(&MemberFacts::instance(), &MemberFacts::followCountsChanged, this, [this](qint64 memberId) {
        // The signal carries any member's id, so changes to other members are filtered out here.
        if (memberId == this->memberId())
            updateStats();
    });
}

// Called by show() and by the MemberFacts signal. The comparison with m_stats keeps statsChanged
// quiet when both report the same counts.
void PublicProfileScreenState::updateStats() {
    const FollowCounts counts = MemberFacts::instance()
                                    .followCounts(memberId())
                                    .value_or(FollowCounts{m_record.stats.followers, m_record.stats.following,
                                                           m_record.stats.friends});
    if (counts == m_stats)
        return;
    m_stats = counts;
    emit statsChanged();
}

// Stores the request without loading it; a change made after the first load takes effect at the
// next refresh().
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

// QML calls this once the initial properties are assigned, so the first load sees both userId and
// username.
void PublicProfileScreenState::componentComplete() {
    if (m_started)
        return;
    m_started = true;
    retry();
}

QString PublicProfileScreenState::displayName() const {
    // The first text that is not blank wins, untrimmed: name " " with username "neo42" shows
    // "neo42".
    for (const QString &text : {m_record.name, m_record.username}) {
        if (!text.trimmed().isEmpty())
            return text;
    }
    return QStringLiteral("Membre");
}

QString PublicProfileScreenState::handle() const {
    return m_record.username.isEmpty() ? QString() : QStringLiteral("@") + m_record.username;
}

QString PublicProfileScreenState::about() const {
    return m_record.about.trimmed().isEmpty() ? QString() : m_record.about;
}

QString PublicProfileScreenState::avatarUrl() const {
    return m_record.avatarUrl;
}

QString PublicProfileScreenState::bannerUrl() const {
    return m_record.bannerUrl;
}

QString PublicProfileScreenState::initials() const {
    return ContentRules::memberInitials(displayName());
}

// The host shown is the site's own, not the one in profileUrl; openProfileLink checks the address
// itself when pressed.
QString PublicProfileScreenState::profileLinkText() const {
    if (m_record.profileUrl.isEmpty())
        return {};
    return QStringLiteral("Voir sur ") + QUrl(SiteOrigin::origin()).host();
}

// Members see their own socials even when showSocials is off. The chips carry the keys without
// their values.
QStringList PublicProfileScreenState::socialChips() const {
    return isSelf() || m_record.showSocials ? chipsOf(m_record.socials, false) : QStringList();
}

QStringList PublicProfileScreenState::gamingChips() const {
    return chipsOf(m_record.gamingHandles, true);
}

void PublicProfileScreenState::setDraft(const QString &draft) {
    if (draft == m_draft)
        return;
    m_draft = draft;
    emit draftChanged();
}

// The returned task is dropped; the coroutine runs on by itself, and loadQuietly catches the error
// that refresh() throws on failure.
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

void PublicProfileScreenState::setLoad(LoadState::Value status, const QString &errorText) {
    if (status == m_status && errorText == m_errorText)
        return;
    m_status = status;
    m_errorText = errorText;
    emit loadChanged();
}

QCoro::Task<> PublicProfileScreenState::refresh() {
    QPointer<PublicProfileScreenState> self(this);
    // Each load takes the next number. If load 1 is still waiting when a retry starts load 2, the
    // reply to 1 no longer matches m_loads and is dropped, whichever arrives last.
    const int load = ++m_loads;
    setLoad(LoadState::Loading, {});
    // Both values are copied before the wait, so setters called meanwhile do not alter the request
    // under way.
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
    // self must be tested first, because reading m_loads needs a living page. An outdated load
    // returns normally, so its caller sees no error.
    if (!self || load != m_loads)
        co_return;
    if (!record) {
        // The profile shown before stays behind the failed view, for a retry that brings it again.
        setLoad(LoadState::Failed, failure);
        // Thrown on so that runRelationAction can notify the member; loadQuietly and publishTask
        // swallow it, as the failed view already shows the text.
        throw AppError(failure);
    }
    // The record is put in place before the status turns Ready, so listeners to loadChanged read
    // the new profile.
    show(*record);
    setLoad(LoadState::Ready, {});
}

void PublicProfileScreenState::show(const PublicProfileRecord &record) {
    // These getters read m_record and m_buttons, so the old values must be taken before either is
    // replaced.
    const QStringList identityBefore{displayName(), handle(),    about(),
                                     avatarUrl(),   bannerUrl(), profileLinkText()};
    const std::pair<bool, ProfileRelationButtons> relationBefore{isSelf(), m_buttons};
    const std::pair<QStringList, QStringList> handlesBefore{socialChips(), gamingChips()};

    m_record = record;
    m_buttons = ProfileRelationButtons::of(m_record.relation);
    // Must run before updateStats(), which prefers the counts of MemberFacts to those of the
    // record, and after m_record is set, so that memberId() already names the new member.
    noteFacts(m_record);

    if (QStringList{displayName(), handle(), about(), avatarUrl(), bannerUrl(), profileLinkText()} !=
        identityBefore)
        emit identityChanged();
    if (std::pair(isSelf(), m_buttons) != relationBefore)
        emit relationChanged();
    if (std::pair(socialChips(), gamingChips()) != handlesBefore)
        emit handlesChanged();
    // Needed even if MemberFacts signals nothing, for instance when it already held this member's
    // counts but the page has not shown them yet.
    updateStats();
    m_posts.setPosts(m_record.posts);
    m_collectionGames.setGames(m_record.collectionGames);
    m_hypeGames.setGames(m_record.hypeGames);
}

void PublicProfileScreenState::noteFacts(const PublicProfileRecord &record) {
    MemberFacts &facts = MemberFacts::instance();
    facts.noteFollowCounts(record.id, {record.stats.followers, record.stats.following, record.stats.friends});
    // A reply without a status says nothing about presence, so nothing is noted for it.
    if (!record.status.isEmpty())
        facts.notePresence(record.id, record.status);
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
    // Label and action come from the same m_buttons, so a press does what the relation last loaded
    // allows.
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
    // One relation action runs at a time. An id below 1 means no member is loaded, and the actions
    // do not apply to one's own profile.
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
        // The reload is inside the try, so its failure is notified like that of the action. The
        // busy flag stays set until it ends, which keeps a press from acting on the old relation.
        if (self)
            co_await self->refresh();
    } catch (const std::exception &error) {
        failure = errorDisplay(error);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        TransientNotifications::instance().show(failure);
    // Reached after success and failure alike; otherwise the guard above would refuse all later
    // actions.
    setRelationBusy(false);
}

void PublicProfileScreenState::openMessages() {
    const qint64 id = memberId();
    if (id < 1 || isSelf())
        return;
    AppPages::conversation(id, displayName(), avatarUrl());
}

void PublicProfileScreenState::openProfileLink() {
    // StrictMode leaves a malformed address invalid instead of repairing it, so the press then
    // opens nothing.
    const QUrl url(m_record.profileUrl.trimmed(), QUrl::StrictMode);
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
    // Reloads however the form was closed, since the outcome of pushAndWait is not looked at.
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
        // Thrown inside the try so that a missing picker is reported in the same way as a failing
        // one.
        if (!picker)
            throw AppError(QStringLiteral("Aucun sélecteur d’image disponible."));
        path = co_await picker->pickImage(FilePicker::ImageRequest{90, 1920});
    } catch (const std::exception &error) {
        failure = errorDisplay(error);
    }
    if (!self)
        co_return;
    // No path and no failure text means that nothing was picked, which ends quietly.
    if (!path) {
        if (!failure.isEmpty())
            TransientNotifications::instance().show(QStringLiteral("Erreur image: ") + failure);
        co_return;
    }
    // Numbered after the file is chosen, so a picker closed without a choice does not cancel an
    // earlier upload. With picks 1 and 2 both uploading, m_uploads is 2, and the result of 1 is
    // dropped even if it ends last.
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
    // Lowered before the check on the pick number, so a replaced upload is counted off too;
    // publishTask refuses to run while the count is above 0.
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
    // Waiting for uploads keeps a post from leaving without the image just picked. Blank drafts, a
    // second press while publishing and other members' profiles are refused as well.
    if (content.isEmpty() || m_publishing || m_uploads > 0 || !isSelf())
        co_return;
    QPointer<PublicProfileScreenState> self(this);
    m_publishing = true;
    emit busyChanged();
    // Text and image are both copied before the wait, so the request keeps what was there at the
    // press.
    const QString imageUrl = m_pickedImageUrl;
    bool posted = false;
    QString failure;
    try {
        const WpApiService api;
        const WpApiService::CommunityPostOptions options;
        co_await api.createCommunityPost(content, imageUrl, options);
        // Separates a failed post from a failed reload: from here on the draft may be cleared.
        // When the post itself fails, text and image stay for another try.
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
        // refresh() waited again, so the page may have gone since the first check.
        if (!self)
            co_return;
    } else {
        TransientNotifications::instance().show(QStringLiteral("Erreur publication: ") + failure);
    }
    // Cleared after the reload, so publishing stays true until the new post list has been loaded
    // or the reload has failed.
    m_publishing = false;
    emit busyChanged();
}
