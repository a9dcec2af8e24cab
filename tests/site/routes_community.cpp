#include "content_catalog.h"
#include "services/site_route_prefixes.h"
#include "site_accounts.h"
#include "site_routes.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace {

using SiteRoutePrefix::kCommunity;
const QString kUploads = QStringLiteral("http://zentrovia.local/wp-content/uploads");

struct Notification {
    int id = 0;
    int userId = 0;
    QString message;
    QString type;
    bool read = false;
    QString date;
};

struct CommunityState {
    bool seeded = false;
    QList<QJsonObject> posts; ///< newest first
    QList<Notification> notifications;
    QSet<QPair<int, int>> follows;        ///< (follower, followed)
    QSet<QPair<int, int>> friendRequests; ///< (requester, target)
    QSet<QPair<int, int>> friends;        ///< both orders
    int nextPostId = 700;
    int nextNotificationId = 60;
};

QString now() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QJsonObject authorJson(const SiteUser &user) {
    return QJsonObject{{"id", user.id},
                       {"name", user.displayName},
                       {"username", user.login},
                       {"avatar_url", user.avatarUrl}};
}

QJsonObject feedPost(int id, const SiteUser &author, const QString &text, const QString &date) {
    return QJsonObject{
        {"id", id},
        {"author", authorJson(author)},
        {"content_html", QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped())},
        {"content_text", text},
        {"thumbnail_url", ""},
        {"external_image_url", ""},
        {"gif_url", ""},
        {"video_url", ""},
        {"likes_count", 0},
        {"shared_article", QJsonValue::Null},
        {"text_bg", ""},
        {"mood_activity", QJsonValue::Null},
        {"life_event", QJsonValue::Null},
        {"keywords", QJsonArray()},
        {"date", date},
    };
}

void notify(CommunityState &s, int userId, const QString &message, const QString &type) {
    s.notifications.prepend({s.nextNotificationId++, userId, message, type, false, now()});
}

CommunityState &state(StandInSite &site) {
    CommunityState &s = site.store<CommunityState>();
    if (s.seeded)
        return s;
    s.seeded = true;
    SiteAccounts &accounts = site.store<SiteAccounts>();
    seedDemoAccounts(accounts);
    const SiteUser &camille = *accounts.byId(1);
    const SiteUser &lucas = *accounts.byId(2);
    const QDateTime t = QDateTime::currentDateTime();
    auto at = [&](int minutesAgo) {
        return t.addSecs(-60 * minutesAgo).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };

    QJsonObject speedrun =
        feedPost(701, lucas, QStringLiteral("Nouveau record perso sur Celeste : 29 min 41 !"), at(20));
    speedrun.insert("mood_activity", QJsonObject{{"mood", QStringLiteral("fier")},
                                                 {"activity", QStringLiteral("joue à Celeste")}});
    speedrun.insert("likes_count", 5);
    speedrun.insert("keywords", QJsonArray{QStringLiteral("speedrun"), QStringLiteral("celeste")});
    QJsonObject photo =
        feedPost(702, camille, QStringLiteral("Ma borne d’arcade est enfin terminée."), at(95));
    photo.insert("thumbnail_url", kUploads + QStringLiteral("/community/borne-arcade.jpg"));
    photo.insert("likes_count", 12);
    QJsonObject bg = feedPost(703, camille, QStringLiteral("Qui vient au festival de Lyon ?"), at(300));
    bg.insert("text_bg", QStringLiteral("sunset"));
    s.posts = {speedrun, photo, bg};

    s.notifications = {
        {51, 1, QStringLiteral("Lucas Moreau a aimé ta publication."), QStringLiteral("like"), false, at(10)},
        {52, 1, QStringLiteral("Lucas Moreau s’est abonné à toi."), QStringLiteral("follow"), true, at(600)},
        {53, 2, QStringLiteral("Bienvenue dans la communauté Zentrovia !"), QString(), false, at(2000)},
    };
    s.follows = {{2, 1}};
    return s;
}

SiteReply loginRequired() {
    return SiteReply::wpError(401, QStringLiteral("zvr_login_required"),
                              QStringLiteral("Connexion requise."));
}

// The target of a follow or friend action: another existing member.
const SiteUser *otherMember(StandInSite &site, const SiteRequest &r, const QString &field,
                            const SiteUser &me) {
    const SiteUser *target = site.store<SiteAccounts>().byId(r.formValue(field).toInt());
    return target && target->id != me.id ? target : nullptr;
}

SiteReply refused(const QString &message, int status = 400) {
    return SiteReply::json(QJsonObject{{"success", false}, {"message", message}}, status);
}

} // namespace

void registerCommunityRoutes(StandInSite &site) {
    state(site);
    StandInSite *self = &site;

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
                    for (const Notification &n : state(*self).notifications) {
                        if (n.userId != me.id)
                            continue;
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
                    if (r.formValue(QStringLiteral("read_all")) != QLatin1String("1"))
                        return refused(QStringLiteral("Action inconnue."));
                    for (Notification &n : state(*self).notifications) {
                        if (n.userId == me.id)
                            n.read = true;
                    }
                    return SiteReply::json(QJsonObject{{"success", true}, {"unread_count", 0}});
                });

    memberRoute(site, "POST", kCommunity + QStringLiteral("/post"), loginRequired(),
                [self](const SiteRequest &r, const SiteUser &me) {
                    CommunityState &s = state(*self);
                    const QString content = r.formValue(QStringLiteral("content")).trimmed();
                    const QString image = r.formValue(QStringLiteral("image_url"));
                    const QString gif = r.formValue(QStringLiteral("gif_url"));
                    if (content.isEmpty() && image.isEmpty() && gif.isEmpty())
                        return refused(QStringLiteral("Ta publication est vide."));
                    QJsonObject post = feedPost(s.nextPostId++, me, content, now());
                    post.insert("external_image_url", image);
                    post.insert("gif_url", gif);
                    post.insert("text_bg", r.formValue(QStringLiteral("text_bg")));
                    const QString mood = r.formValue(QStringLiteral("mood"));
                    const QString activity = r.formValue(QStringLiteral("activity"));
                    if (!mood.isEmpty() || !activity.isEmpty())
                        post.insert("mood_activity", QJsonObject{{"mood", mood}, {"activity", activity}});
                    const QString lifeEvent = r.formValue(QStringLiteral("life_event"));
                    if (!lifeEvent.isEmpty())
                        post.insert(
                            "life_event",
                            QJsonObject{{"type", lifeEvent},
                                        {"detail", r.formValue(QStringLiteral("life_event_detail"))}});
                    s.posts.prepend(post);
                    return SiteReply::json(QJsonObject{{"success", true}, {"item", post}}, 201);
                });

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
                        article = QJsonObject{{"id", 0}, {"title", url}, {"url", url}, {"image_url", ""}};
                    } else {
                        return refused(QStringLiteral("Indique un article à partager."));
                    }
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
                    const bool following = !s.follows.contains(link);
                    if (following) {
                        s.follows.insert(link);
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
                    CommunityState &s = state(*self);
                    if (!requester || !s.friendRequests.contains({requester->id, me.id}))
                        return refused(QStringLiteral("Aucune demande d’ami en attente."));
                    s.friendRequests.remove({requester->id, me.id});
                    s.friends.insert({requester->id, me.id});
                    s.friends.insert({me.id, requester->id});
                    notify(s, requester->id, me.displayName + QStringLiteral(" a accepté ta demande d’ami."),
                           QStringLiteral("friend_accept"));
                    return SiteReply::json(QJsonObject{{"success", true}, {"status", "friends"}});
                });
}
