/*
 * Serves a community feed, notifications, follows and friendships from memory, so that a client
 * can be run against a local site. The handlers share one CommunityState kept in the site's store
 * and reached through state(), which fills it with demo data on first use. Handlers that act for a
 * member check the form first, then change the shared state, and where another member is concerned
 * they also queue a notification. The free functions at the end read the same state, so a follow
 * made through a route shows at once in the relation and unread counts. Registering the routes
 * seeds the state and the demo accounts straight away.
 */
#include "community_relations.h"
#include "content_catalog.h"
#include "services/site_route_prefixes.h"
#include "site_accounts.h"
#include "site_routes.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <functional>

namespace {

using SiteRoutePrefix::kCommunity;
const QString kUploads = QStringLiteral("http://zentrovia.local/wp-content/uploads");

// One line of a member's notification list. The userId is the member who receives it; whoever
// caused it appears only inside the message text. An empty type is allowed, and the notifications
// route then leaves the key out of its reply.
struct Notification {
    int id = 0;
    int userId = 0;
    QString message;
    QString type;
    bool read = false;
    QString date;
};

// Everything the community routes remember between requests. Follows and friend requests are
// directed pairs, so (2, 1) and (1, 2) are different entries, while a friendship is stored as both
// pairs. New posts and notifications go to the front of their lists, which keeps them newest first
// without sorting.
struct CommunityState {
    bool seeded = false;
    QList<QJsonObject> posts; ///< newest first
    QList<Notification> notifications;
    QSet<QPair<int, int>> follows;        ///< (follower, followed)
    QSet<QPair<int, int>> friendRequests; ///< (requester, target)
    QSet<QPair<int, int>> friends;        ///< both orders
    // Copies of the links as they stood right after seeding. communityRelation subtracts them to
    // report changes rather than totals, so nothing but the seeding may write to them.
    QSet<QPair<int, int>> seededFollows;
    QSet<QPair<int, int>> seededFriends;
    // Both counters start above the seeded ids (posts 701 to 709, notifications 51 to 53), so a
    // new entry can't collide with a demo one. Keep that gap when adding demo data.
    int nextPostId = 720;
    int nextNotificationId = 60;
};

// Local time in the same format that the seeding uses for its dates, so new and seeded entries
// read alike to a client.
QString now() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The author block is copied into the post when the post is made. A later change of display name
// or avatar therefore doesn't reach posts already in the feed; only the id stays a dependable link
// to the account.
QJsonObject authorJson(const SiteUser &user) {
    // A member without a picture gets an address built from the login: login "ana" gives the
    // uploads folder followed by /avatars/ana.jpg.
    const QString avatar = user.avatarUrl.isEmpty()
                               ? kUploads + QStringLiteral("/avatars/%1.jpg").arg(user.login)
                               : user.avatarUrl;
    return QJsonObject{
        {"id", user.id}, {"name", user.displayName}, {"username", user.login}, {"avatar_url", avatar}};
}

// A feed record as the site writes one: every key present, the parts a post does not have null or empty.
QJsonObject feedPost(int id, const SiteUser &author, const QString &text, const QString &date) {
    // Callers fill in a part by inserting under the same key, which replaces the default set here.
    // The text is escaped for content_html only, so "a < b" stays as typed in content_text. An
    // empty text gives an empty content_html rather than an empty paragraph.
    return QJsonObject{
        {"id", id},
        {"author", authorJson(author)},
        {"content_html", text.isEmpty() ? QString() : QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped())},
        {"content_text", text},
        {"thumbnail_url", ""},
        {"external_image_url", ""},
        {"gif_url", ""},
        {"video_url", ""},
        {"likes_count", 0},
        {"shared_article", QJsonValue::Null},
        {"text_bg", QJsonValue::Null},
        {"mood_activity", QJsonValue::Null},
        {"life_event", QJsonValue::Null},
        {"keywords", QJsonArray()},
        {"date", date},
    };
}

// The text_mode is "light" or "dark" and names the shade of the writing, not of the background:
// the yellow "sunshine" gradient goes with "dark", the stronger "sunset" with "light".
QJsonObject textBackground(const QString &slug, const QString &from, const QString &to, const QString &mode) {
    return QJsonObject{{"slug", slug}, {"colors", QJsonArray{from, to}}, {"text_mode", mode}};
}

// The shape shared by moods and activities: a stable key, an emoji that may be empty, and the
// French label to show.
QJsonObject choice(const QString &key, const QString &emoji, const QString &label) {
    return QJsonObject{{"key", key}, {"emoji", emoji}, {"label", label}};
}

// An empty name leaves the key out altogether instead of sending an empty string, so a client also
// meets keywords that carry nothing but a slug.
QJsonObject keyword(const QString &name, const QString &slug) {
    QJsonObject entry{{"slug", slug}};
    if (!name.isEmpty())
        entry.insert("name", name);
    return entry;
}

// The site's own names of what a post may carry (an unknown key shows as itself).
const QHash<QString, QPair<QString, QString>> kSiteMoods{{"happy", {"😊", "Heureux(se)"}},
                                                         {"loved", {"😍", "Amoureux(se)"}},
                                                         {"thankful", {"🙏", "Reconnaissant(e)"}},
                                                         {"strong", {"💪", "Fort(e)"}},
                                                         {"tired", {"😴", "Fatigué(e)"}},
                                                         {"sad", {"😢", "Triste"}},
                                                         {"angry", {"😠", "En colère"}},
                                                         {"excited", {"🤩", "Excité(e)"}},
                                                         {"chill", {"😌", "Zen"}}};
// Key to emoji and label, read through siteChoice for posts that members write. The demo feed
// spells out its own mood and activity, so a change here doesn't alter the seeded posts.
const QHash<QString, QPair<QString, QString>> kSiteActivities{
    {"gaming", {"🎮", "Jouer"}},  {"streaming", {"📺", "Regarder"}}, {"listening", {"🎧", "Écouter"}},
    {"reading", {"📖", "Lire"}},  {"coding", {"💻", "Coder"}},       {"party", {"🎉", "Faire la fête"}},
    {"workout", {"🏃", "Sport"}}, {"cooking", {"🍳", "Cuisiner"}}};
// Only the label is looked up here; the key itself is sent as the type. An unlisted key serves as
// its own label.
const QHash<QString, QString> kSiteLifeEvents{{"work", "Professionnel"},
                                              {"education", "Éducation"},
                                              {"relationship", "Situation amoureuse"},
                                              {"home_life", "Maison et style de vie"},
                                              {"family", "Famille"},
                                              {"travel", "Voyage"},
                                              {"gaming", "Centres d’intérêt"},
                                              {"health_sport", "Bien-être"},
                                              {"milestone", "Jalons et succès"},
                                              {"celebration", "Célébration"},
                                              {"other", "Autre"}};
// Start and end colour of each gradient. The choice of dark or light writing isn't part of the
// table: the post route decides it by slug, so a new pale background has to be added there as
// well.
const QHash<QString, QPair<QString, QString>> kSiteBackgrounds{
    {"coral", {"#FF416C", "#FF4B2B"}},     {"sky", {"#0072FF", "#00C6FF"}},
    {"mint", {"#059669", "#34D399"}},      {"lavender", {"#7C3AED", "#C026D3"}},
    {"sunshine", {"#F7971E", "#FFD200"}},  {"rose", {"#FF0844", "#FFB199"}},
    {"sunset", {"#EE0979", "#FF6A00"}},    {"ocean", {"#0052D4", "#6FB1FC"}},
    {"grape", {"#4A00E0", "#8E2DE2"}},     {"night", {"#0B1020", "#334155"}},
    {"zentrovia", {"#FD895A", "#1E73BE"}}, {"neon", {"#84CC16", "#FDE047"}}};

// A known key such as "happy" yields its emoji and label. An unknown key such as "foo" yields an
// empty emoji and the label "foo", so the request still succeeds.
QJsonObject siteChoice(const QHash<QString, QPair<QString, QString>> &table, const QString &key) {
    const auto found = table.constFind(key);
    return found == table.constEnd() ? choice(key, QString(), key) : choice(key, found->first, found->second);
}

// The demo feed, newest first: one post for each part a card can show.
QList<QJsonObject> demoFeed(const SiteUser &camille, const SiteUser &lucas,
                            const std::function<QString(int)> &at) {
    // The number passed to at() is an age in minutes. The ages grow from 20 to 5000 down this
    // function, and the list returned at the end must keep that order because nothing sorts the
    // feed later.
    QJsonObject speedrun =
        feedPost(701, lucas, QStringLiteral("Nouveau record perso sur Celeste : 29 min 41 !"), at(20));
    // Replaces the escaped paragraph made by feedPost with real markup: bold text, a link and a
    // second paragraph. content_text keeps the single plain sentence, so the two fields differ on
    // purpose in this post.
    speedrun.insert(
        "content_html",
        QStringLiteral("<p>Nouveau record perso sur <strong>Celeste</strong> : 29 min 41 !</p>"
                       "<p>La route est détaillée <a href=\"https://zentrovia.local/guides/celeste/\">dans "
                       "le guide</a>.</p>"));
    // The fullest form of this block, with mood, activity, free text and place together. The clip
    // further down carries the free text alone, so a reader of the feed must accept each of these
    // parts being absent.
    speedrun.insert("mood_activity",
                    QJsonObject{{"mood", choice("strong", QStringLiteral("💪"), QStringLiteral("Fort(e)"))},
                                {"activity", choice("gaming", QStringLiteral("🎮"), QStringLiteral("Jouer"))},
                                {"free_text", QStringLiteral("Chapitre 7 sans mourir")},
                                {"place_label", QStringLiteral("Lyon")}});
    speedrun.insert("likes_count", 5);
    // One keyword with a name and one with a slug only, which covers both shapes that keyword()
    // can produce.
    speedrun.insert("keywords", QJsonArray{keyword(QStringLiteral("speedrun"), QStringLiteral("speedrun")),
                                           keyword(QString(), QStringLiteral("celeste"))});

    QJsonObject photo =
        feedPost(702, camille, QStringLiteral("Ma borne d’arcade est enfin terminée."), at(95));
    photo.insert("thumbnail_url", kUploads + QStringLiteral("/2026/12/borne-arcade-1200x800.jpg"));
    photo.insert("likes_count", 12);

    QJsonObject festival = feedPost(703, camille, QStringLiteral("Qui vient au festival de Lyon ?"), at(300));
    festival.insert("text_bg", textBackground(QStringLiteral("sunset"), QStringLiteral("#EE0979"),
                                              QStringLiteral("#FF6A00"), QStringLiteral("light")));
    // The count is a string here, while the other posts carry a number. A client that accepts only
    // JSON numbers would lose these 3 likes, so keep the quotes.
    festival.insert("likes_count", "3");

    QJsonObject job = feedPost(704, lucas, QStringLiteral("Premier jour demain, j’ai hâte !"), at(600));
    job.insert("life_event",
               QJsonObject{{"type", "work"},
                           {"label", QStringLiteral("Professionnel")},
                           {"detail", QStringLiteral("Testeur QA dans un studio lyonnais")},
                           {"date", QStringLiteral("01/12/2026")},
                           {"image_url", kUploads + QStringLiteral("/2026/12/studio-1200x675.jpg")}});
    job.insert("likes_count", 27);

    QJsonObject gif =
        feedPost(705, camille, QStringLiteral("GG à toute l’équipe pour le tournoi !"), at(900));
    gif.insert("gif_url", kUploads + QStringLiteral("/zvr-demo/bravo.gif"));

    QJsonObject trailer = feedPost(706, lucas, QStringLiteral("La bande-annonce est enfin là."), at(1500));
    trailer.insert("video_url", QStringLiteral("https://www.youtube.com/watch?v=M7lc1UVf-VE"));
    trailer.insert("likes_count", 8);

    // A post without text: both content fields are empty and the video and free text have to carry
    // it.
    QJsonObject clip = feedPost(707, camille, QString(), at(2400));
    clip.insert("video_url", kUploads + QStringLiteral("/2026/12/partie-du-soir.mp4"));
    clip.insert("mood_activity", QJsonObject{{"free_text", QStringLiteral("Soirée coop avec le club")}});

    // The article is a complete summary embedded in the post, with its own id, type, picture and
    // address, so the feed can be shown without a second request for it.
    QJsonObject review = feedPost(708, lucas, QStringLiteral("Vous en pensez quoi ?"), at(3600));
    review.insert(
        "shared_article",
        QJsonObject{{"id", 201},
                    {"title", QStringLiteral("Test – Elden Ring Nightreign")},
                    {"excerpt", QStringLiteral("Le spin-off coopératif de FromSoftware mise tout sur des "
                                               "expéditions de trois jours en trio, avec un rythme "
                                               "effréné et des boss redoutables.")},
                    {"type", "review"},
                    {"type_label", QStringLiteral("Test")},
                    {"image_url", kUploads + QStringLiteral("/2026/05/nightreign-1200x675.jpg")},
                    {"url", QStringLiteral("https://zentrovia.local/test-elden-ring-nightreign/")}});

    QJsonObject sales =
        feedPost(709, camille, QStringLiteral("Dernier jour de soldes, faites-vous plaisir !"), at(5000));
    sales.insert("text_bg", textBackground(QStringLiteral("sunshine"), QStringLiteral("#F7971E"),
                                           QStringLiteral("#FFD200"), QStringLiteral("dark")));
    sales.insert("keywords", QJsonArray{keyword(QStringLiteral("bons plans"), QStringLiteral("bons-plans"))});

    return {speedrun, photo, festival, job, gif, trailer, clip, review, sales};
}

// Takes the next id and puts the entry in front, unread. The message is finished text, so a name
// inside it stays as it was when the event happened.
void notify(CommunityState &s, int userId, const QString &message, const QString &type) {
    s.notifications.prepend({s.nextNotificationId++, userId, message, type, false, now()});
}

// The way to the shared state for the handlers and the public functions alike. The first call
// seeds it and later calls return it unchanged, so whichever function is called first finds the
// demo data in place.
CommunityState &state(StandInSite &site) {
    CommunityState &s = site.store<CommunityState>();
    if (s.seeded)
        return s;
    s.seeded = true;
    SiteAccounts &accounts = site.store<SiteAccounts>();
    // Must come before the two lookups below: their results are dereferenced without a check, so
    // members 1 and 2 have to exist by then.
    seedDemoAccounts(accounts);
    const SiteUser &camille = *accounts.byId(1);
    const SiteUser &lucas = *accounts.byId(2);
    // One instant is taken for the whole seeding, so the ages of posts and notifications are exact
    // relative to each other. For example at(20) goes back 1200 seconds from it.
    const QDateTime t = QDateTime::currentDateTime();
    auto at = [&](int minutesAgo) {
        return t.addSecs(-60 * minutesAgo).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };

    s.posts = demoFeed(camille, lucas, at);

    // Member 1 gets one unread and one read entry, member 2 one unread entry without a type. The
    // starting unread count is therefore 1 for each of them.
    s.notifications = {
        {51, 1, QStringLiteral("Lucas Moreau a aimé ta publication."), QStringLiteral("like"), false, at(10)},
        {52, 1, QStringLiteral("Lucas Moreau s’est abonné à toi."), QStringLiteral("follow"), true, at(600)},
        {53, 2, QStringLiteral("Bienvenue dans la communauté Zentrovia !"), QString(), false, at(2000)},
    };
    // Member 2 follows member 1 from the start, which matches the follow notification above. The
    // copies below must be taken after the links are set, or the demo links would count as
    // changes.
    s.follows = {{2, 1}};
    s.seededFollows = s.follows;
    s.seededFriends = s.friends;
    return s;
}

// The ready-made 401 reply that is handed to memberRoute along with each member-only handler.
SiteReply loginRequired() {
    return SiteReply::wpError(401, QStringLiteral("zvr_login_required"),
                              QStringLiteral("Connexion requise."));
}

// The target of a follow or friend action: another existing member.
const SiteUser *otherMember(StandInSite &site, const SiteRequest &r, const QString &field,
                            const SiteUser &me) {
    // Text that isn't a number becomes 0 through toInt, so a missing or malformed field is handled
    // like any other id that has to be looked up.
    const SiteUser *target = site.store<SiteAccounts>().byId(r.formValue(field).toInt());
    return target && target->id != me.id ? target : nullptr;
}

// A refusal in the JSON form the handlers use for their own answers, with a success flag and a
// message for the member. The status is 400 unless the caller gives a closer one, such as 404 or
// 409.
SiteReply refused(const QString &message, int status = 400) {
    return SiteReply::json(QJsonObject{{"success", false}, {"message", message}}, status);
}

} // namespace

void registerCommunityRoutes(StandInSite &site) {
    // Seeds now rather than at the first community request, so the demo accounts already exist
    // once the routes are registered.
    state(site);
    // The handlers keep this pointer and fetch the state anew on each request. The site must
    // therefore stay at the same address for as long as its routes can be called.
    StandInSite *self = &site;

    // Open to visitors as well, since it isn't registered through memberRoute. The whole feed goes
    // out as page 1 with has_more false, whatever page is asked for.
    site.route("GET", kCommunity + QStringLiteral("/feed"), [self](const SiteRequest &) {
        QJsonArray items;
        for (const QJsonObject &post : state(*self).posts)
            items.append(post);
        return SiteReply::json(QJsonObject{{"items", items}, {"page", 1}, {"has_more", false}});
    });

    memberRoute(site, "GET", kCommunity + QStringLiteral("/notifications"), loginRequired(),
                [self](const SiteRequest &, const SiteUser &me) {
                    QJsonArray list;
                    int unread = 0;
                    // The list is shared by all members, so entries of others are skipped here.
                    // The stored order carries over, which gives newest first.
                    for (const Notification &n : state(*self).notifications) {
                        if (n.userId != me.id)
                            continue;
                        // The read flag goes out as the number 1 or 0, not as a JSON boolean.
                        QJsonObject entry{
                            {"id", n.id}, {"message", n.message}, {"read", n.read ? 1 : 0}, {"date", n.date}};
                        if (!n.type.isEmpty())
                            entry.insert("type", n.type);
                        list.append(entry);
                        unread += n.read ? 0 : 1;
                    }
                    return SiteReply::json(QJsonObject{{"notifications", list}, {"unread_count", unread}});
                });

    memberRoute(site, "POST", kCommunity + QStringLiteral("/notifications"), loginRequired(),
                [self](const SiteRequest &r, const SiteUser &me) {
                    // Only the exact value "1" is accepted; "true" or a missing field is refused
                    // and marks nothing.
                    if (r.formValue(QStringLiteral("read_all")) != QLatin1String("1"))
                        return refused(QStringLiteral("Action inconnue."));
                    for (Notification &n : state(*self).notifications) {
                        if (n.userId == me.id)
                            n.read = true;
                    }
                    // The count can be a plain 0 because the loop above has just marked each entry
                    // of this member as read.
                    return SiteReply::json(QJsonObject{{"success", true}, {"unread_count", 0}});
                });

    // Builds a post from the optional parts of the form. Validation comes before the id is taken,
    // so a refused post uses up no number and leaves the feed untouched.
    memberRoute(site, "POST", kCommunity + QStringLiteral("/post"), loginRequired(),
                [self](const SiteRequest &r, const SiteUser &me) {
                    CommunityState &s = state(*self);
                    const QString content = r.formValue(QStringLiteral("content")).trimmed();
                    const QString image = r.formValue(QStringLiteral("image_url"));
                    const QString gif = r.formValue(QStringLiteral("gif_url"));
                    const QString textBg = r.formValue(QStringLiteral("text_bg"));
                    const QString mood = r.formValue(QStringLiteral("mood"));
                    const QString activity = r.formValue(QStringLiteral("activity"));
                    const QString freeText = r.formValue(QStringLiteral("ma_free_text")).trimmed();
                    const QString lifeEvent = r.formValue(QStringLiteral("life_event"));
                    // One filled part is enough. Content and free text are trimmed beforehand, so
                    // a text of spaces alone counts as empty, while a mood without any text is a
                    // valid post.
                    if (content.isEmpty() && image.isEmpty() && gif.isEmpty() && textBg.isEmpty() &&
                        mood.isEmpty() && activity.isEmpty() && freeText.isEmpty() && lifeEvent.isEmpty())
                        return refused(QStringLiteral("Ta publication est vide."));
                    QJsonObject post = feedPost(s.nextPostId++, me, content, now());
                    post.insert("external_image_url", image);
                    post.insert("gif_url", gif);
                    if (!textBg.isEmpty()) {
                        // A slug outside the table isn't refused: it keeps its own name and gets
                        // this orange pair as its colours.
                        const auto colours = kSiteBackgrounds.value(textBg, {"#FC5F20", "#E04F12"});
                        post.insert("text_bg", textBackground(textBg, colours.first, colours.second,
                                                              textBg == QLatin1String("sunshine") ||
                                                                      textBg == QLatin1String("neon")
                                                                  ? QStringLiteral("dark")
                                                                  : QStringLiteral("light")));
                    }
                    // Any one of the three creates the block. Mood and activity are added only
                    // when given, whereas free_text and place_label are present even when empty.
                    if (!mood.isEmpty() || !activity.isEmpty() || !freeText.isEmpty()) {
                        QJsonObject band{{"free_text", freeText}, {"place_label", ""}};
                        if (!mood.isEmpty())
                            band.insert("mood", siteChoice(kSiteMoods, mood));
                        if (!activity.isEmpty())
                            band.insert("activity", siteChoice(kSiteActivities, activity));
                        post.insert("mood_activity", band);
                    }
                    // Detail and date are passed on exactly as sent, without a check of the date
                    // format. They are read only when life_event is given, so on their own they
                    // neither fill a post nor appear in one.
                    if (!lifeEvent.isEmpty())
                        post.insert("life_event",
                                    QJsonObject{{"type", lifeEvent},
                                                {"label", kSiteLifeEvents.value(lifeEvent, lifeEvent)},
                                                {"detail", r.formValue(QStringLiteral("life_event_detail"))},
                                                {"date", r.formValue(QStringLiteral("life_event_date"))},
                                                {"image_url", ""}});
                    // Going to the front makes the post first in the next feed reply. The same
                    // object is returned as the item, so the client sees exactly what the feed
                    // will hold.
                    s.posts.prepend(post);
                    return SiteReply::json(QJsonObject{{"success", true}, {"item", post}}, 201);
                });

    // Shares either an article of the site by id or an outside address. A positive post_id wins
    // when both are sent, and its failure ends the request without falling back to the url.
    memberRoute(site, "POST", kCommunity + QStringLiteral("/share"), loginRequired(),
                [self](const SiteRequest &r, const SiteUser &me) {
                    CommunityState &s = state(*self);
                    QJsonObject article;
                    const int postId = r.formValue(QStringLiteral("post_id")).toInt();
                    const QString url = r.formValue(QStringLiteral("url"));
                    if (postId > 0) {
                        const auto summary = contentArticleSummary(*self, postId);
                        if (!summary)
                            return refused(QStringLiteral("Article introuvable."), 404);
                        article = *summary;
                    } else if (url.startsWith(QLatin1String("http://")) ||
                               url.startsWith(QLatin1String("https://"))) {
                        // Nothing is fetched for an outside link: the address doubles as the
                        // title, and id 0 marks it as not being an article of the site.
                        article = QJsonObject{{"id", 0}, {"title", url}, {"url", url}, {"image_url", ""}};
                    } else {
                        return refused(QStringLiteral("Indique un article à partager."));
                    }
                    // Shared posts have no text of their own, so the article is the only part
                    // filled in. The id is taken after the checks, as in the post route.
                    QJsonObject post = feedPost(s.nextPostId++, me, QString(), now());
                    post.insert("shared_article", article);
                    s.posts.prepend(post);
                    return SiteReply::json(QJsonObject{{"success", true}, {"item", post}}, 201);
                });

    memberRoute(site, "POST", kCommunity + QStringLiteral("/follow-toggle"), loginRequired(),
                [self](const SiteRequest &r, const SiteUser &me) {
                    const SiteUser *target = otherMember(*self, r, QStringLiteral("target_user_id"), me);
                    if (!target)
                        return refused(QStringLiteral("Membre introuvable."));
                    CommunityState &s = state(*self);
                    const QPair<int, int> link{me.id, target->id};
                    // Holds the state after the toggle, not before it. Member 2 follows member 1
                    // in the demo data, so the first call by member 2 on member 1 removes the link
                    // and answers false.
                    const bool following = !s.follows.contains(link);
                    if (following) {
                        s.follows.insert(link);
                        // Only a new follow is announced; ending one is silent. Following again
                        // after that sends another notification.
                        notify(s, target->id, me.displayName + QStringLiteral(" s’est abonné à toi."),
                               QStringLiteral("follow"));
                    } else {
                        s.follows.remove(link);
                    }
                    return SiteReply::json(QJsonObject{{"success", true}, {"following", following}});
                });

    memberRoute(site, "POST", kCommunity + QStringLiteral("/friend-request"), loginRequired(),
                [self](const SiteRequest &r, const SiteUser &me) {
                    const SiteUser *target = otherMember(*self, r, QStringLiteral("target_user_id"), me);
                    if (!target)
                        return refused(QStringLiteral("Membre introuvable."));
                    CommunityState &s = state(*self);
                    // Either order would do for this lookup, as friendships are stored both ways.
                    // Pending requests are directed, so the next check needs the sender first.
                    if (s.friends.contains({me.id, target->id}))
                        return refused(QStringLiteral("Vous êtes déjà amis."), 409);
                    if (s.friendRequests.contains({me.id, target->id}))
                        return refused(QStringLiteral("Demande déjà envoyée."), 409);
                    s.friendRequests.insert({me.id, target->id});
                    notify(s, target->id, me.displayName + QStringLiteral(" t’a envoyé une demande d’ami."),
                           QStringLiteral("friend_request"));
                    return SiteReply::json(QJsonObject{{"success", true}, {"status", "pending"}});
                });

    memberRoute(site, "POST", kCommunity + QStringLiteral("/friend-accept"), loginRequired(),
                [self](const SiteRequest &r, const SiteUser &me) {
                    const SiteUser *requester =
                        otherMember(*self, r, QStringLiteral("requester_user_id"), me);
                    // The requester is tested for null before its id is read, and a missing member
                    // and a missing request share one answer. The pair is looked up with the
                    // requester first, so members can't accept a request they sent themselves.
                    CommunityState &s = state(*self);
                    if (!requester || !s.friendRequests.contains({requester->id, me.id}))
                        return refused(QStringLiteral("Aucune demande d’ami en attente."));
                    s.friendRequests.remove({requester->id, me.id});
                    // Both orders are stored, so that either member finds the other with a single
                    // lookup and each has one pair starting with their own id, which the friend
                    // count relies on.
                    s.friends.insert({requester->id, me.id});
                    s.friends.insert({me.id, requester->id});
                    notify(s, requester->id, me.displayName + QStringLiteral(" a accepté ta demande d’ami."),
                           QStringLiteral("friend_accept"));
                    return SiteReply::json(QJsonObject{{"success", true}, {"status", "friends"}});
                });
}

namespace {

// Takes the test as a function so that one helper can count by the first or the second id of a
// pair. An empty set gives 0.
int countWhere(const QSet<QPair<int, int>> &links, const std::function<bool(const QPair<int, int> &)> &test) {
    return int(std::count_if(links.begin(), links.end(), test));
}

} // namespace

// Describes how the viewer stands towards the member, and how far the member's counts have moved
// since seeding. The first four fields depend on both people, the three changes on the member
// alone.
CommunityRelation communityRelation(StandInSite &site, int viewer, int member) {
    const CommunityState &s = state(site);
    CommunityRelation relation;
    relation.following = s.follows.contains({viewer, member});
    relation.friends = s.friends.contains({viewer, member});
    relation.requested = s.friendRequests.contains({viewer, member});
    // The same set as the line above read in the other direction: here the member has asked and
    // the viewer may answer.
    relation.canAccept = s.friendRequests.contains({member, viewer});
    const auto followed = [member](const QPair<int, int> &link) { return link.second == member; };
    const auto follows = [member](const QPair<int, int> &link) { return link.first == member; };
    // Member 1 starts with one seeded follower. A second follower gives 2 - 1 = 1, and losing the
    // seeded one gives 0 - 1 = -1, so callers must expect negative values.
    relation.followersChange = countWhere(s.follows, followed) - countWhere(s.seededFollows, followed);
    relation.followingChange = countWhere(s.follows, follows) - countWhere(s.seededFollows, follows);
    // Counting pairs whose first id is the member counts each friendship once, although two pairs
    // are stored for it. No friends are seeded, so this change equals the present number of
    // friends.
    relation.friendsChange = countWhere(s.friends, follows) - countWhere(s.seededFriends, follows);
    return relation;
}

// Uses the same test as the notifications route, so this number and the route's unread_count
// agree.
int communityUnreadNotifications(StandInSite &site, int member) {
    const QList<Notification> &notifications = state(site).notifications;
    return int(std::count_if(notifications.cbegin(), notifications.cend(),
                             [member](const Notification &n) { return n.userId == member && !n.read; }));
}

// The author is recognised by the id inside the post's own JSON, so posts written or shared by the
// member and demo posts are all found. They come in feed order, newest first, and a member without
// posts gets an empty array.
QJsonArray communityPostsBy(StandInSite &site, int member) {
    QJsonArray posts;
    for (const QJsonObject &post : state(site).posts) {
        if (post.value("author").toObject().value("id").toInt() == member)
            posts.append(post);
    }
    return posts;
}

// Going through state() first matters: clearing an unseeded state would let a later call bring the
// demo follow back. The seeded copies stay, so afterwards member 1 shows a follower change of 0 -
// 1 = -1. Posts and notifications are kept.
void clearCommunityRelations(StandInSite &site) {
    CommunityState &s = state(site);
    s.follows.clear();
    s.friends.clear();
    s.friendRequests.clear();
}
