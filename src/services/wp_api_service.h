#pragma once

#include "models/article.h"
#include "models/article_comment.h"
#include "models/channel_message.h"
#include "models/community_notification_entry.h"
#include "models/community_post_record.h"
#include "models/dm_call_record.h"
#include "models/dm_thread_entry.h"
#include "models/game.h"
#include "models/geek_event.h"
#include "models/gif_search_item.h"
#include "models/member_profile_record.h"
#include "models/messenger_directory_server.h"
#include "models/messenger_member.h"
#include "models/messenger_server.h"
#include "models/private_conversation.h"
#include "models/private_message.h"
#include "models/public_profile_record.h"
#include "models/uploaded_channel_file.h"
#include "models/uploaded_chat_image.h"
#include "models/voice_peer_entry.h"
#include "services/site_errors.h"
#include "services/site_transport.h"
#include "utils/app_error.h"
#include "utils/json_utils.h"
#include "utils/site_origin.h"
#include "utils/upload_rules.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

/// The site's REST client. A handle without state of its own: every handle shares the process-wide
/// site origin, host override and cookie jar. One method per route of the site; every route goes
/// through the request helpers below, which decide status, decoding and error text in one place; they
/// send on the site transport and its cookie jar (site_transport.h).
class WpApiService : private SiteTransport {
public:
    WpApiService() = default;

    // ---- shared state and static helpers -----------------------------------------------------

    /// The site origin without its trailing "/", fixed for the run.
    static QString origin() { return SiteOrigin::origin(); }
    /// The host header sent in place of the origin's host, or nothing.
    static std::optional<QString> hostOverride() { return SiteOrigin::hostOverride(); }
    /// The WordPress REST root: origin + "/wp-json/wp/v2".
    QString baseUrl() const;
    /// True when the jar holds a WordPress login cookie. Reads the jar as it is; does not load it.
    using SiteTransport::hasWpSession;
    /// Request headers for a network image of the site: {host: override} when one is set.
    static QMap<QString, QString> imageHeaders() { return SiteOrigin::imageHeaders(); }
    /// Trims a media URL and rewrites the local-development origin to the configured origin.
    static QString remapMediaUrl(const QString &url) { return SiteOrigin::remapMediaUrl(url); }
    /// Trims a site URL for the web view; nothing else changes.
    static QString remapSiteUrlForWebView(const QString &url) {
        return SiteOrigin::remapSiteUrlForWebView(url);
    }
    /// Lenient integer: integers as they are, other numbers truncated, trimmed numeric text parsed
    /// (decimal or 0x hexadecimal), anything else 0.
    static qint64 jsonInt(const QJsonValue &value) { return Json::intOf(value); }

    // ---- routes: login, OAuth and logout ------------------------------------------------------
    /// Signs a member in over the site's login routes, in order: the mobile login route, the member
    /// login form (with the nonce of the site's pages), the WordPress login page. True when signed
    /// in; the jar is persisted only with `remember`. Transport failures of routes 2 and 3 are thrown.
    QCoro::Task<bool> loginMember(QString username, QString password, bool remember) const;
    /// loginMember that also reads who signed in, once for the sign-in and the session: the member's
    /// profile when signed in, nothing when the site refused the password. A site that took the
    /// password but cannot say who is signed in (its member routes fail) throws
    /// SiteErrors::acceptedButFailingText; transport failures are thrown as by loginMember.
    QCoro::Task<std::optional<MemberProfileRecord>> signInMember(QString username, QString password,
                                                                 bool remember) const;
    /// The OAuth providers the site offers (`id`, `enabled`); empty on any failure.
    QCoro::Task<QList<QJsonObject>> fetchOauthProviders() const;
    /// Starts an OAuth sign-in with a provider ("microsoft", "google"): `state` and `authorize_url`.
    QCoro::Task<QJsonObject> startOauthLogin(QString provider) const;
    /// True when an authorisation page may be opened in the browser: an absolute https URL with a host.
    static bool isAcceptableAuthorizeUrl(const QString &url);
    /// Polls the site until the OAuth attempt `state` ends (180 s at most); persists the jar on success.
    QCoro::Task<bool> completeOauthLogin(QString state) const;
    /// Signs out at the site when it can be reached, then empties the jar and removes the stored one.
    QCoro::Task<> logout() const;

private:
    static QUrl mobileLoginUri();
    static QUrl adminPostUri();
    static QUrl wpLoginUri();
    static QUrl mobileOauthProvidersUri();
    static QUrl mobileOauthStartUri();
    /// What one password sign-in learns on its way: whether the site has its own member routes (its
    /// mobile login route was there), and the member's profile once a route has read it.
    struct SignInAttempt {
        bool signedIn = false;
        bool siteRoutes = true;
        std::optional<MemberProfileRecord> profile;
    };
    /// One sign-in over the routes; a failed one takes back what it did to the jar, a successful one
    /// with `remember` persists it. With `readProfile` the member's profile is read too (signInMember).
    static QCoro::Task<SignInAttempt> attemptSignIn(QString username, QString password, bool remember,
                                                    bool readProfile);
    static QCoro::Task<bool> loginOverRoutes(QString username, QString password, bool remember,
                                             SignInAttempt *attempt);
    /// Takes back what a failed sign-in did to the jar, `before` being the jar as the attempt found it.
    static void undoFailedAttempt(const QList<std::pair<QString, QString>> &before);
    static QCoro::Task<bool> loginViaMobileEndpoint(QString username, QString password, bool remember,
                                                    SignInAttempt *attempt);
    static QCoro::Task<bool> loginViaMemberForm(QString username, QString password, bool remember,
                                                QString nonce, SignInAttempt *attempt);
    static QCoro::Task<bool> loginViaWpLogin(QString username, QString password, bool remember,
                                             SignInAttempt *attempt);
    /// The member login form's nonce in a page, or nothing.
    static std::optional<QString> extractLoginNonce(const QString &page);
    /// The nonce of the member login form in one of the site's pages; nothing when the page has none
    /// or cannot be read.
    static QCoro::Task<std::optional<QString>> pageLoginNonce(QUrl page);
    /// Who the jar's new login cookies sign in, right after the site took the password: the profile
    /// from the site's member route (`siteRoutes`), else from core WordPress (REST nonce, then
    /// wp/v2/users/me). Nothing when the site answers that nobody is signed in; a site whose member
    /// routes fail throws SiteErrors::acceptedButFailingText with the status.
    static QCoro::Task<std::optional<MemberProfileRecord>> signedInProfile(bool siteRoutes);
    /// A cookie the site brought without its login cookie: signed in only when the site knows a
    /// member for it (whatever failure there is no sign-in).
    static QCoro::Task<bool> confirmedWithoutLoginCookie(SignInAttempt *attempt);
    /// The plugin's profile from core's user (wp/v2/users/me?context=edit).
    static MemberProfileRecord profileOfCoreUser(const QJsonObject &user);
    /// The signed-in member as core WordPress knows him (wp/v2/users/me?context=edit, with `nonce`,
    /// the session's fresh REST nonce), read as the plugin's profile; a session the site no longer
    /// honours ends here.
    static QCoro::Task<MemberProfileRecord> coreMemberProfile(std::optional<QByteArray> nonce);
    /// Ends the session at core WordPress: its logout link, with the nonce of its confirmation page.
    static QCoro::Task<> coreLogout();
    /// The WordPress REST nonce of the session that the jar's login cookie carries, fetched once per
    /// session (again with `refresh`); nothing without a login cookie or when the site gives none.
    /// WordPress's guest answer ("0") means the site ended the session, which `judgeSession` acts on
    /// (endSessionEndedBySite); a sign-in that checks its new cookies judges them itself.
    /// `unusableStatus`, when given, receives the status of an answer that is neither a nonce nor
    /// the guest's "0" (a failing site), and stays 0 otherwise.
    static QCoro::Task<std::optional<QByteArray>> restNonce(bool refresh = false, bool judgeSession = true,
                                                            int *unusableStatus = nullptr);
    static void forgetRestNonce();

public:
    /// Told once each time the site turns out to have ended the member's session (after the jar
    /// has been emptied): the member session signs the member out.
    static void setSessionEndedListener(std::function<void()> listener);
    /// The site no longer honours the jar's login: jar emptied, stored jar removed, listener told.
    /// Nothing when the jar holds no login.
    static void endSessionEndedBySite();

private:
public:
    // ---- routes: member, profile, private messages and application --------------------------
    /// Optional parts of a private message; empty or non-positive values are left out of the request.
    struct PrivateMessageExtras {
        qint64 recipientId = 0;
        QString recipientLogin;
        QString gifUrl;
        QString imageUrl;
        qint64 attachmentId = 0;
    };

    /// The `user` object of the signed-in member; fails when nobody is signed in.
    QCoro::Task<QJsonObject> fetchCurrentUser() const;
    /// The signed-in member's profile.
    QCoro::Task<MemberProfileRecord> fetchMemberProfile() const;
    /// Writes the edit form's fields (see MemberProfileUpdate::toFormFields) and reads the profile back.
    QCoro::Task<MemberProfileRecord> updateMemberProfile(FormFields fields) const;
    /// A member's public profile, by user id (above 0) or by the site's default (the given login).
    QCoro::Task<PublicProfileRecord> fetchPublicProfile(qint64 userId = 0, QString username = {}) const;
    /// The private-message threads of the signed-in member.
    QCoro::Task<QList<DmThreadEntry>> fetchPrivateMessageThreads() const;
    /// The conversation with one member: its messages and what the site says of him.
    QCoro::Task<PrivateConversation> fetchPrivateConversation(qint64 otherUserId) const;
    /// Sends a private message; the reply names the recipient (found by login when it was given).
    QCoro::Task<SentPrivateMessage> sendPrivateMessage(QString content) const;
    QCoro::Task<SentPrivateMessage> sendPrivateMessage(QString content, PrivateMessageExtras extras) const;
    /// The brand logo URL, remapped; "" when the site gives none.
    QCoro::Task<QString> fetchBrandingLogoUrl() const;
    /// The site's application-update manifest (`available`, `update`).
    QCoro::Task<QJsonObject> fetchAppUpdateManifest() const;

private:
    static QUrl mobileMeUri();
    static QUrl mobileProfileUri();
    static QUrl mobilePublicProfileUri(const FormFields &query = {});
    static QUrl mobilePublicProfileByIdUri(qint64 userId, const FormFields &query = {});
    static QUrl mobileMessageThreadsUri();
    static QUrl mobileMessageConversationUri(qint64 userId);
    static QUrl mobileMessageSendUri();
    static QUrl mobileBrandingUri();
    static QUrl mobileAppUpdateUri();

public:
    // ---- routes: messenger servers, channels, members, directory, invites, presence ----------
    // The parameter records with text members have constructors on purpose: GCC 12 destroys a braced
    // aggregate argument of a coroutine twice when the call stands inside co_await.

    /// What `updateMessengerServer` changes; an absent value is left out of the request.
    struct MessengerServerChanges {
        MessengerServerChanges() {}
        std::optional<QString> name;
        std::optional<bool> isPublic;
        bool clearIcon = false;
        bool clearBanner = false;
    };
    /// A new channel of a server. `userLimit` (0 for none) is sent for voice channels only.
    struct MessengerChannelDraft {
        MessengerChannelDraft(qint64 serverId, QString name, QString type, QString iconKey, int userLimit = 0)
            : serverId(serverId), name(std::move(name)), type(std::move(type)), iconKey(std::move(iconKey)),
              userLimit(userLimit) {}
        qint64 serverId = 0;
        QString name;
        QString type; ///< "text" or "voice"
        QString iconKey;
        int userLimit = 0;
    };
    /// The new name, icon and optional member limit of an existing channel.
    struct MessengerChannelEdit {
        MessengerChannelEdit(qint64 serverId, qint64 channelId, QString name, QString iconKey,
                             std::optional<int> userLimit = std::nullopt)
            : serverId(serverId), channelId(channelId), name(std::move(name)), iconKey(std::move(iconKey)),
              userLimit(userLimit) {}
        qint64 serverId = 0;
        qint64 channelId = 0;
        QString name;
        QString iconKey;
        std::optional<int> userLimit;
    };
    /// Voice occupants by voice channel id.
    using VoiceOccupancy = QMap<qint64, QList<VoicePeerEntry>>;

    /// The member's servers (`servers` of the reply), in the site's order.
    QCoro::Task<QList<MessengerServer>> fetchMessengerServers() const;
    /// One server's detail: `server`, `channels` and the member's `role`.
    QCoro::Task<MessengerServerDetail> fetchMessengerServer(qint64 serverId) const;
    /// Creates a server: the reply's `server` (id 0 when the reply names none).
    QCoro::Task<MessengerServer> createMessengerServer(QString name, bool isPublic) const;
    /// Changes a server's name, visibility, or clears its icon or banner: the reply's `server`, none
    /// when the reply holds no object there.
    QCoro::Task<std::optional<MessengerServerSettings>>
    updateMessengerServer(qint64 serverId, MessengerServerChanges changes) const;
    /// Uploads a server icon (kind "icon") or banner (kind "banner"): the reply's `url` and `server`.
    QCoro::Task<UploadedServerMedia> uploadMessengerServerMedia(qint64 serverId, QString kind,
                                                                QString filePath) const;
    /// The server's members and the member's own role.
    QCoro::Task<MessengerMembersReply> fetchMessengerServerMembers(qint64 serverId) const;
    /// Sets a member's role ("admin" or "member"); the reply may hold the new member list.
    QCoro::Task<MessengerMembersReply> updateMessengerMemberRole(qint64 serverId, qint64 userId,
                                                                 QString role) const;
    /// Removes a member from a server; the reply may hold the new member list.
    QCoro::Task<MessengerMembersReply> removeMessengerMember(qint64 serverId, qint64 userId) const;
    /// Creates a channel: the reply's `channel`, none when it holds no object there.
    QCoro::Task<std::optional<MessengerChannel>> createMessengerChannel(MessengerChannelDraft draft) const;
    /// Edits a channel, through the server's channel list when the site has no route for the channel:
    /// the reply's `channel`, none when it holds no object there.
    QCoro::Task<std::optional<MessengerChannel>> updateMessengerChannel(MessengerChannelEdit edit) const;
    /// The public server directory, with the servers the member already joined.
    QCoro::Task<QList<MessengerDirectoryServer>> fetchMessengerDirectory(QString search = {}) const;
    /// Joins a public server from the directory (nobody reads the reply).
    QCoro::Task<> joinMessengerPublicServer(qint64 serverId) const;
    /// A new invite (unlimited uses, seven days): the reply's `invite`, none when it holds no object
    /// there.
    QCoro::Task<std::optional<MessengerInvite>> createMessengerInvite(qint64 serverId) const;
    /// The server an invite leads to (the reply's `server`), from a link or a code as typed.
    QCoro::Task<MessengerServer> fetchMessengerInvite(QString linkOrCode) const;
    /// Joins a server by invite (a link or a bare code): the joined server (the reply's `server`).
    QCoro::Task<MessengerServer> joinMessengerInvite(QString code) const;
    /// The invite code in a link (…/messenger/invite/<code> or zentrovia://invite/<code>) or a typed code.
    static QString parseMessengerInviteCode(const QString &text);
    /// The member's own presence: the reply's `status` as text, none when it has none.
    QCoro::Task<std::optional<QString>> fetchMyPresence() const;
    /// Sets the member's presence, or without a status only tells the site the member is still there;
    /// the reply's `status` as text, none when it has none.
    QCoro::Task<std::optional<QString>> setMyPresence(std::optional<QString> status = std::nullopt) const;
    /// Who sits in which voice channel of a server.
    QCoro::Task<VoiceOccupancy> fetchMessengerServerVoicePresence(qint64 serverId) const;

private:
    /// "jpg", "png", "gif" or "webp" from a file path's extension ("jpg" for anything else).
    static QString imageExtension(const QString &filePath);

public:
    // ---- routes: channel messages, uploads and GIFs -------------------------------------------
    /// Media URLs of a channel message; blank ones are left out of the request.
    struct MessengerMessageMedia {
        MessengerMessageMedia() {}
        QString gifUrl;
        QString imageUrl;
        QString audioUrl;
        QString videoFileUrl;
    };

    /// A channel's recent messages, its pinned messages and whether the member may pin, read off the
    /// window's thread. A reply that is not an object fails with "Format messages salon invalide.".
    QCoro::Task<ChannelMessagePage> fetchMessengerChannelMessages(qint64 channelId) const;
    /// Posts a message; gives the stored message the site answers with, none without one.
    QCoro::Task<std::optional<ChannelMessage>>
    sendMessengerChannelMessage(qint64 channelId, QString content, MessengerMessageMedia media = {}) const;
    /// Pins or unpins a message; gives the changed message and the pinned ones, as far as the reply says.
    QCoro::Task<ChannelMessagePinChange> setMessengerMessagePinned(qint64 channelId, qint64 messageId,
                                                                   bool pinned) const;
    /// Adds or removes the member's reaction; gives the changed message, none when the reply has none.
    QCoro::Task<std::optional<ChannelMessage>>
    toggleMessengerMessageReaction(qint64 channelId, qint64 messageId, QString emoji, QString key = {}) const;
    /// Uploads a video file to a channel.
    QCoro::Task<UploadedChannelFile> uploadMessengerChannelVideo(qint64 channelId, QString filePath) const;
    /// Uploads a voice recording to a channel.
    QCoro::Task<UploadedChannelFile> uploadMessengerChannelAudio(qint64 channelId, QString filePath) const;
    /// Uploads an image to the site's media library for a chat message.
    QCoro::Task<UploadedChatImage> uploadChatImage(QString filePath) const;
    /// Uploads an image for a community post and gives its display URL.
    QCoro::Task<QString> uploadCommunityImage(QString filePath) const;
    /// GIF search through the site's KLIPY proxy; the query is sent unchanged, also when empty.
    QCoro::Task<QList<GifSearchItem>> searchKlipyGifs(QString query) const;

private:
    /// POSTs a file as a multipart form, its content read from disk as it is sent, once the file has
    /// passed `UploadRules::check` for `kind` off the window's thread.
    static QCoro::Task<HttpReply> postUpload(QUrl uri, UploadRules::Kind kind, QString filePath,
                                             QList<std::pair<QByteArray, QString>> fields,
                                             QByteArray fileField, QString fileName,
                                             QByteArray fileContentType);
    static QCoro::Task<UploadedChannelFile> uploadMessengerChannelFile(QUrl uri, QByteArray fieldName,
                                                                       UploadRules::Kind kind,
                                                                       QString filePath,
                                                                       QString defaultFileName);
    /// The French hint shown when the site lacks the reactions and pins routes (the text says so, or
    /// `missingRoute`: the site answered that it has no such route), else the text itself.
    static QString messengerExtrasHint(const QString &text, bool missingRoute = false);
    /// Posts a pin or reaction change to its own route and, when the site lacks that route, the same
    /// action to the channel's messages route; a failure carries the extras hint.
    static QCoro::Task<QJsonObject> postMessageExtra(QUrl route, OrderedJsonObject body, qint64 channelId,
                                                     OrderedJsonObject fallback);

public:
    // ---- routes: voice and calls --------------------------------------------------------------
    /// What a voice heartbeat reports of the local member. Plain values only, so it may stay an
    /// aggregate: `{.muted = m, .speaking = s, .audioLevel = 37}`.
    struct VoiceHeartbeat {
        bool muted = false;
        bool speaking = false;
        int audioLevel = 0; ///< 0 to 100
    };

    /// The voice room a route addresses: a voice channel's (under `/channels/<id>/voice/`) or a
    /// one-to-one call's (under `/dm-calls/<id>/voice/`). The routes are the same for both.
    struct VoiceRoomAddress {
        enum class Kind { Channel, Call };
        Kind kind = Kind::Channel;
        qint64 id = 0;
        static VoiceRoomAddress channel(qint64 channelId) { return {Kind::Channel, channelId}; }
        static VoiceRoomAddress call(qint64 callId) { return {Kind::Call, callId}; }
        bool isCall() const { return kind == Kind::Call; }
        bool operator==(const VoiceRoomAddress &) const = default;
    };

    /// Joins a voice room; the reply's `voice` holds `me`, `peers`, `ice_servers`, and for a channel
    /// `provider` and `livekit` (a call's room is always the mesh).
    QCoro::Task<QJsonObject> joinVoice(VoiceRoomAddress room, bool muted) const;
    /// Leaves a voice room.
    QCoro::Task<> leaveVoice(VoiceRoomAddress room) const;
    /// Reports the member's voice state in a room; the reply holds `peers`.
    QCoro::Task<QJsonObject> heartbeatVoice(VoiceRoomAddress room, VoiceHeartbeat state) const;
    /// Relays an "offer", "answer" or "ice" signal to another member of the room.
    QCoro::Task<> sendVoiceSignal(VoiceRoomAddress room, qint64 toUserId, QString type,
                                  QJsonObject payload) const;
    /// The signals addressed to the member in a room (`signals`) and the room's `peers`.
    QCoro::Task<QJsonObject> pollVoiceSignals(VoiceRoomAddress room) const;

    /// Calls a member; the reply's `call` is the new call.
    QCoro::Task<QJsonObject> startDmCall(qint64 calleeId) const;
    /// One call; the reply holds `call`.
    QCoro::Task<QJsonObject> fetchDmCall(qint64 callId) const;
    /// The member's live call, if any.
    QCoro::Task<std::optional<DmCallRecord>> fetchActiveDmCall() const;
    /// The calls ringing for the member, in the site's order.
    QCoro::Task<QList<DmCallRecord>> fetchIncomingDmCalls() const;
    /// Answers a ringing call; the reply holds `call`.
    QCoro::Task<QJsonObject> answerDmCall(qint64 callId) const;
    /// Declines a ringing call.
    QCoro::Task<QJsonObject> declineDmCall(qint64 callId) const;
    /// Ends or cancels a call.
    QCoro::Task<QJsonObject> hangupDmCall(qint64 callId) const;

    // ---- routes: community --------------------------------------------------------------------
    /// The optional choices of a community post; each is trimmed and sent empty when not given.
    struct CommunityPostOptions {
        QString gifUrl;
        QString mood;
        QString activity;
        QString textBg;
        QString lifeEvent;
        QString lifeEventDetail;
    };

    /// The feed's posts (`items`), object entries only.
    QCoro::Task<QList<CommunityPostRecord>> fetchCommunityFeed() const;
    /// The signed-in member's community notifications, object entries only.
    QCoro::Task<QList<CommunityNotificationEntry>> fetchCommunityNotifications() const;
    /// Marks every community notification read.
    QCoro::Task<> markCommunityNotificationsRead() const;
    /// Publishes a post in the feed; `content` leaves untrimmed (the composer trims it).
    QCoro::Task<> createCommunityPost(QString content, QString imageUrl = {},
                                      CommunityPostOptions options = {}) const;
    /// Shares an article into the feed by post id (above 0) and/or URL (not blank).
    QCoro::Task<> shareCommunityArticle(std::optional<qint64> postId, std::optional<QString> url) const;
    /// Follows or unfollows a member (the site toggles).
    QCoro::Task<> toggleFollow(qint64 targetUserId) const;
    QCoro::Task<> sendFriendRequest(qint64 targetUserId) const;
    QCoro::Task<> acceptFriendRequest(qint64 requesterUserId) const;

    // ---- routes: news, reviews, comments, agenda and games ------------------------------------
    /// A comment to post; `authorName` and `authorEmail` are for guests and left out when blank.
    struct CommentSubmission {
        qint64 postId = 0;
        QString content;     ///< sent as given (the comments panel trims it)
        qint64 parentId = 0; ///< 0 for a top-level comment
        std::optional<QString> authorName;
        std::optional<QString> authorEmail;
    };
    /// A reader review of a game.
    struct ReaderReviewSubmission {
        QString gameId; ///< the game's id as decimal text
        QString title;
        QString content;
        double rating = 0;
    };

    /// One page of posts with the site's totals. A page past the last is an empty page without
    /// totals, so that a list keeps the totals it already has.
    struct ArticlePage {
        QList<Article> articles;
        std::optional<int> total;      ///< X-WP-Total
        std::optional<int> totalPages; ///< X-WP-TotalPages
    };

    // The lists of posts ask for what the lists show (no body: an Article read from them has an empty
    // `content` and `contentHtml`); one post asks for the whole post. Both are read on a worker.

    /// Latest posts, newest first; `categoryId` filters when above 0, a page below 1 asks for page 1.
    QCoro::Task<QList<Article>>
    fetchLatestArticles(int count, std::optional<qint64> categoryId = std::nullopt, int page = 1) const;
    /// The front page's latest posts: the sticky ones first, as the site's own front page has them,
    /// then the latest `count` others. Both lists are asked at once.
    QCoro::Task<QList<Article>> fetchFrontPageArticles(int count) const;
    /// The same page of posts with the site's totals.
    QCoro::Task<ArticlePage>
    fetchLatestArticlesPage(int count, std::optional<qint64> categoryId = std::nullopt, int page = 1) const;
    /// One post, or one review when `postType` is "review".
    QCoro::Task<Article> fetchArticleById(qint64 id, QString postType) const;
    /// Latest editorial reviews (readers' own left out); falls back to the review category's posts
    /// when the site has no review route. Empty when neither exists; fails when the site refuses the
    /// fallback too (REST closed to guests, a failing site), rather than showing an empty list.
    QCoro::Task<QList<Article>> fetchLatestReviews(int count) const;
    /// At most 10 latest reviews of one product type ("game", "hardware"…); any type when empty.
    QCoro::Task<QList<Article>> fetchLatestReviewsByProductType(QString productType) const;
    /// The post categories with posts: {`id`, `name`, `slug`, `count`}; unnamed ones left out.
    QCoro::Task<QList<QJsonObject>> fetchArticleCategories() const;
    /// One page of a post's approved comments, oldest first, with the site's totals.
    struct CommentsPage {
        QList<ArticleComment> comments; ///< 100 a page (a site that ignores that: 1 000 at most)
        std::optional<int> total;       ///< X-WP-Total: all approved comments, also those not read
        std::optional<int> totalPages;  ///< X-WP-TotalPages
    };
    /// The approved comments of a post, oldest first: the first page of 100.
    QCoro::Task<QList<ArticleComment>> fetchCommentsForArticle(qint64 postId) const;
    /// One page of them (a page below 1 asks for page 1), read on a worker.
    QCoro::Task<CommentsPage> fetchArticleCommentsPage(qint64 postId, int page) const;
    /// What became of a comment the site took.
    enum class CommentOutcome {
        Published, ///< approved: shown at once
        Held,      ///< held for moderation
    };
    /// Posts a comment through WordPress, then through the site's own route when WordPress refuses.
    /// Only a reply that is the comment counts: anything else is a failure.
    QCoro::Task<CommentOutcome> submitComment(CommentSubmission comment) const;
    /// Up to 8 agenda events from today on.
    QCoro::Task<QList<GeekEvent>> fetchUpcomingGeekEvents() const;
    QCoro::Task<QList<Game>> fetchGames() const;
    QCoro::Task<Game> fetchGameById(qint64 gameId) const;
    /// One page of a game's reader reviews (`reviews`, `total_pages`); `sort` is "recent" or "rating".
    QCoro::Task<QJsonObject> fetchGameReaderReviews(qint64 gameId, int page, QString sort) const;
    /// A review's reader-review figures and its game (`reader_reviews_count`, `game_name`…).
    QCoro::Task<QJsonObject> fetchReviewExtras(qint64 reviewId) const;
    /// Publishes a reader review; the reply's `message` is for the member.
    QCoro::Task<QJsonObject> submitUserReaderReview(ReaderReviewSubmission review) const;

    // ---- routes: self-update ------------------------------------------------------------------
    /// GETs a file of the site's public host outside the REST routes (the static update manifest):
    /// no cookie and no host override, same-origin redirects followed, aborted after `timeout`.
    static QCoro::Task<HttpReply> fetchPublicFile(QUrl url, std::chrono::milliseconds timeout);

private:
    friend struct WpApiServiceTesting;

    // The five request helpers. Each awaits the jar's load, sends `host` and `cookie`, and closes
    // its client before the result or failure reaches the caller. Those that read JSON refuse a reply
    // over TransferLimits::kMaxJsonReplyBytes. `deadline` cuts a GET that has not ended by then.
    static QCoro::Task<QJsonValue>
    getJson(QUrl uri, std::optional<std::chrono::steady_clock::time_point> deadline = {});
    static QCoro::Task<QJsonObject> postJson(QUrl uri, OrderedJsonObject body);
    static QCoro::Task<int> postForm(QUrl uri, FormFields fields);
    static QCoro::Task<QJsonObject> deleteJson(QUrl uri);
    static QCoro::Task<QString> fetchHtml(QUrl uri);
    /// The failure for a reply that a route refuses, in French and for the member, by the rules and
    /// the table of site_errors.h: WordPress's codes in the client's words, a failing site said so,
    /// the site's own routes heard as one plain line of bounded length, never a raw body.
    static AppError replyFailure(const HttpReply &reply);
    /// The failure of a refusal whose code the client knows, or nothing (then the route may read the
    /// reply its own way).
    static std::optional<AppError> knownRefusal(const HttpReply &reply);
    /// True for a failure that says the site has no such route (its plugin missing or older).
    static bool isMissingRoute(const std::exception &error);
    /// Whether a request went to one of the site's own plugin namespaces.
    static bool isSitesOwnRoute(const QUrl &url);
    static SiteErrors::Refusal refusalOf(const HttpReply &reply, const QJsonObject &error);
    /// The decoded JSON of a reply; a body that is not JSON fails as a site that failed.
    static QJsonValue decodeReply(const HttpReply &reply);
    /// The object of a JSON route's 2xx reply; every other reply fails (replyFailure, or unreadable
    /// when a 2xx is not an object). A 204 without a body is {success: true}.
    static QJsonObject judgeJsonReply(const HttpReply &reply);
    /// A text of the site's made fit for the member: tags and entities removed, one line, bounded.
    static QString siteText(const QString &text);
    static QString unavailableText(int status);
    static QString unreadableText();
    /// Ends the member's session here when a reply says the site no longer knows it (a route that
    /// reads the login cookie answering `rest_not_logged_in` while the jar holds one).
    static void noteSessionAnswer(const HttpReply &reply);
    /// Sends a request to the site; its answer judges the member's session (noteSessionAnswer) when
    /// the jar still holds the login cookie the request left with (a sign-in may have changed it
    /// meanwhile).
    static QCoro::Task<HttpReply> sendJudgingSession(HttpRequest request);
    /// getJson's request (cookies loaded, the site's headers, a bounded reply) with its reply given
    /// whole, for the routes that read its headers or a refusal of their own.
    static QCoro::Task<HttpReply>
    getReply(QUrl uri, std::optional<std::chrono::steady_clock::time_point> deadline = {});
    /// The `code` of a WordPress REST error reply (rest_no_route…), or "".
    static QString restErrorCode(const HttpReply &reply);

    /// The origin followed by a path and an optional query.
    static QUrl siteUri(const QString &path, const FormFields &query = {});
};
