/*
 * Builds the private-message and call screens that the screenshot harness captures. The screen
 * name steers both halves: prepareSite() scripts the site's replies and stored call for it, then
 * show() brings the interface there by using the hub or pushing a page, waiting, and pressing the
 * buttons that screen needs. The halves share no variable, only the name and demo data that must
 * agree: member 2 is Lucas in the threads, the conversation, the call and the page properties.
 * Replies scripted after the view has asked for them would come too late.
 */
#include "screenshot_private_messages.h"

#include "messenger_site_state.h"
#include "ui_support/quick_items.h"
#include "voice/dm_call_controller.h"
#include "voice/dm_call_fakes.h"
#include "widgets/app_navigator.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaObject>
#include <QQuickItem>

namespace {

const QString kMobile = QStringLiteral("/wp-json/zentrovia/v1/mobile");

// The condition never holds, so the wait is ended by its timeout alone and takes the whole of ms.
void settle(int ms) {
    QmlView::waitFor([] { return false; }, ms);
}

// The rows differ in what they leave out, so that the list shows its fallbacks: the second has no
// login or preview, the third no display name or online flag, the last no member or date at all.
// Keep Lucas first, with the latest date: show() activates row 0 to open his conversation.
QJsonArray demoThreads() {
    return QJsonArray{
        QJsonObject{{"other_user_id", 2},
                    {"other_display_name", "Lucas Moreau"},
                    {"other_login", "lucas"},
                    {"unread_count", 3},
                    {"last_preview", "Carrément, vers 21 h sur le serveur du club."},
                    {"last_date_gmt", "2026-12-14 18:07:03"},
                    {"is_online", true}},
        QJsonObject{{"other_user_id", 7},
                    {"other_display_name", "Inès Morel"},
                    {"unread_count", 0},
                    {"last_date_gmt", "2026-12-13 09:41:00"},
                    {"is_online", false}},
        QJsonObject{{"other_user_id", 9},
                    {"other_login", "theo_gg"},
                    {"unread_count", 0},
                    {"last_preview", "GG pour hier soir ! On remet ça samedi ?"},
                    {"last_date_gmt", "2026-12-12 22:15:40"}},
        QJsonObject{{"unread_count", 1}, {"last_preview", "Bienvenue sur Zentrovia Messenger."}},
    };
}

QJsonObject demoConversation(const QString &origin) {
    return QJsonObject{
        {"success", true},
        {"messages",
         QJsonArray{
             QJsonObject{{"is_mine", false},
                         {"content", "Salut Camille ! Tu as vu le test de la nouvelle extension ?"},
                         {"subject", "Message privé"},
                         {"client", "mobile"}},
             QJsonObject{{"is_mine", true},
                         {"content", "Oui, 8/10, ça donne envie. On se fait une partie ce soir ?"},
                         {"subject", "Message privé"},
                         {"client", "messenger"}},
             QJsonObject{
                 {"is_mine", false},
                 {"content", "Regarde la bande-annonce : https://www.youtube.com/watch?v=dQw4w9WgXcQ"},
                 {"subject", "Soirée coop"},
                 {"client", "messenger"}},
             QJsonObject{{"is_mine", true},
                         {"content", "Carrément, vers 21 h sur le serveur du club."},
                         {"client", "messenger"},
                         {"gif_url", origin + "/wp-content/uploads/zvr-demo/bravo.gif"}},
             QJsonObject{{"is_mine", false},
                         {"content", "Ma capture du boss d’hier :"},
                         {"client", "messenger"},
                         {"image_url", origin + "/wp-content/uploads/2026/12/capture-boss.jpg"}},
         }},
        {"other_user", QJsonObject{{"id", 2}, {"display_name", "Lucas Moreau"}, {"is_online", true}}},
    };
}

// Returns false in every case, so a caller can report and leave in one statement. A null error
// drops the reason.
bool fail(QString *error, const QString &reason) {
    if (error)
        *error = reason;
    return false;
}

} // namespace

namespace PrivateMessagesShots {

// Two prefixes are needed because "dms-" does not begin with "dm-". Only the prefix is checked: a
// name such as "dm-other" is accepted here and then refused by show() as unknown.
bool handles(const QString &screen) {
    return screen.startsWith(QLatin1String("dms-")) || screen.startsWith(QLatin1String("dm-"));
}

void prepareSite(StandInSite &site, const QString &screen) {
    // The ordinary replies come first; the screens below that need another one script the same
    // method and path again, so the later reply has to replace the earlier.
    site.script("GET", kMobile + QStringLiteral("/messages/threads"),
                SiteReply::json(QJsonObject{{"success", true}, {"threads", demoThreads()}}));
    site.script("GET", kMobile + QStringLiteral("/messages/conversation"),
                SiteReply::json(demoConversation(site.origin())));
    // The list and the conversation with nothing to show, or refused by the site.
    if (screen == QLatin1String("dms-empty"))
        site.script("GET", kMobile + QStringLiteral("/messages/threads"),
                    SiteReply::json(QJsonObject{{"success", true}, {"threads", QJsonArray{}}}));
    if (screen == QLatin1String("dms-failed"))
        site.script("GET", kMobile + QStringLiteral("/messages/threads"),
                    SiteReply::wpError(503, "zvr_unavailable", QStringLiteral("Messagerie indisponible.")));
    if (screen == QLatin1String("dm-empty"))
        site.script("GET", kMobile + QStringLiteral("/messages/conversation"),
                    SiteReply::json(QJsonObject{{"success", true}, {"messages", QJsonArray{}}}));
    if (screen == QLatin1String("dm-failed"))
        site.script("GET", kMobile + QStringLiteral("/messages/conversation"),
                    SiteReply::wpError(404, "zentrovia_dm_user", QStringLiteral("Membre introuvable.")));
    // A call from lucas rings for camille.
    MessengerSiteState &state = site.store<MessengerSiteState>();
    // Only these four screens get a stored call. For dm-call-outgoing the call comes from the
    // button show() presses, and for dm-call-status from the scripted incoming list.
    const bool ringing = screen == QLatin1String("dm-call") || screen == QLatin1String("dm-call-error");
    const bool active = screen == QLatin1String("dm-call-active") || screen == QLatin1String("dm-call-muted");
    if (ringing || active)
        state.calls.append(MessengerSiteState::Call{
            ++state.nextId, 2, 1, ringing ? QStringLiteral("ringing") : QStringLiteral("active"),
            QDateTime::currentMSecsSinceEpoch()});
    // The call's audio through a stand-in room, so that the microphone button has something to mute.
    if (active) {
        // Static because the factory can run after this function has returned, and the media it
        // makes are given this object.
        static FakeCallAudio audio;
        DmCallController::setMediaFactory(
            [](const WpApiService &) { return std::make_unique<FakeDmCallMedia>(audio); });
    }
    // Has to follow the append above, which raised nextId to the new call's id: from 40, the call
    // is stored as 41 and the refused path ends in dm-calls/41/answer.
    if (screen == QLatin1String("dm-call-error"))
        site.script(
            "POST", QStringLiteral("/wp-json/zentrovia/v1/messenger/dm-calls/%1/answer").arg(state.nextId),
            SiteReply::wpError(503, "zvr_unavailable", QStringLiteral("Service d’appel indisponible.")));
    // A status the client has no meaning for, with a picture of the caller.
    if (screen == QLatin1String("dm-call-status"))
        site.scriptOnce(
            "GET", QStringLiteral("/wp-json/zentrovia/v1/messenger/dm-calls/incoming"),
            SiteReply::json(QJsonObject{
                {"calls",
                 QJsonArray{QJsonObject{
                     {"id", 77},
                     {"status", "en_attente"},
                     {"caller_id", 2},
                     {"caller", QJsonObject{{"display_name", "Lucas Moreau"},
                                            {"avatar_url",
                                             site.origin() + "/wp-content/uploads/avatars/lucas.jpg"}}}}}}}));
}

// True means that the steps were carried out, not that the picture was checked; error is written
// only on failure.
bool show(const QString &screen, QmlView &view, QString *error) {
    const QUrl threads =
        AppNavigator::page(QStringLiteral("Messenger"), QStringLiteral("PrivateMessagesScreen"));
    const QUrl conversation =
        AppNavigator::page(QStringLiteral("Messenger"), QStringLiteral("PrivateConversationScreen"));
    // The replies for dm-empty and dm-failed carry no other_user, so there the name reaches the
    // page through this map.
    const QVariantMap lucas{{QStringLiteral("otherUserId"), 2},
                            {QStringLiteral("otherName"), QStringLiteral("Lucas Moreau")},
                            {QStringLiteral("avatarUrl"), QString()},
                            {QStringLiteral("isOnline"), true},
                            {QStringLiteral("embedded"), false}};
    auto arrangement = [](bool wide, bool embedded) {
        return QVariantMap{{QStringLiteral("wide"), wide}, {QStringLiteral("embedded"), embedded}};
    };
    // The hub opens on the private messages: the split view in the wide layout, the thread list in
    // the narrow one.
    const bool inHub = screen == QLatin1String("dms-split") || screen == QLatin1String("dms-narrow") ||
                       screen == QLatin1String("dms-empty") || screen == QLatin1String("dms-failed") ||
                       screen == QLatin1String("dm-split-open") ||
                       screen == QLatin1String("dm-call-outgoing");
    if (inHub) {
        // The hub is expected to be in the view already, so nothing is pushed for these screens.
        QQuickItem *hub = view.find(QStringLiteral("MessengerHubScreen"));
        if (!hub)
            return fail(error, QStringLiteral("no hub"));
        if (screen == QLatin1String("dms-narrow"))
            hub->setProperty("wide", false);
    } else if (screen == QLatin1String("dms-page") || screen == QLatin1String("dm-compose"))
        AppNavigator::instance().push(threads, arrangement(false, false));
    else if (screen == QLatin1String("dms-split-page"))
        AppNavigator::instance().push(threads, arrangement(true, false));
    else if (screen == QLatin1String("dm-conversation") || screen == QLatin1String("dm-empty") ||
             screen == QLatin1String("dm-failed") || screen.startsWith(QLatin1String("dm-call")))
        AppNavigator::instance().push(conversation, lucas);
    else
        return fail(error, QStringLiteral("unknown screen ") + screen);
    // The lookups below find only items that exist by now, so the page, its replies and any call
    // bar must arrive within this wait.
    settle(1200);

    if (screen == QLatin1String("dm-split-open") || screen == QLatin1String("dm-call-outgoing")) {
        QQuickItem *tile = view.find(QStringLiteral("threadTile"));
        // A list view's delegates sit in its content item, so the tile's grandparent is the view
        // that holds the model. Wrapping the tile in another item would break this climb and end
        // in "no thread list".
        QObject *model =
            tile ? tile->parentItem()->parentItem()->property("model").value<QObject *>() : nullptr;
        if (!model)
            return fail(error, QStringLiteral("no thread list"));
        QMetaObject::invokeMethod(model, "activate", Q_ARG(int, 0));
        // The call button is looked up next, so the conversation has to be open first.
        settle(1200);
        // camille calls lucas from the open conversation.
        if (screen == QLatin1String("dm-call-outgoing")) {
            QQuickItem *call = view.find(QStringLiteral("voiceCallButton"));
            if (!call)
                return fail(error, QStringLiteral("no call button"));
            // Invoking the signal by name emits it and runs its handlers without any pointer
            // event.
            QMetaObject::invokeMethod(call, "clicked");
            settle(1000);
        }
    } else if (screen == QLatin1String("dm-call-error")) {
        // camille answers; the site refuses.
        QQuickItem *accept = view.find(QStringLiteral("dmCallAccept"));
        if (!accept)
            return fail(error, QStringLiteral("no answer button"));
        QMetaObject::invokeMethod(accept, "clicked");
        // Leaves time for the scripted 503 to come back and show in the call bar.
        settle(800);
    } else if (screen == QLatin1String("dm-call-muted")) {
        QQuickItem *microphone = view.find(QStringLiteral("dmCallMicrophone"));
        if (!microphone)
            return fail(error, QStringLiteral("no microphone button"));
        QMetaObject::invokeMethod(microphone, "clicked");
        settle(600);
    } else if (screen == QLatin1String("dm-compose")) {
        // The page's button: the hub below has one of its own.
        QQuickItem *button = findOnTop(view, QStringLiteral("newMessageFab"));
        if (!button)
            return fail(error, QStringLiteral("no new-message button"));
        QMetaObject::invokeMethod(button, "clicked");
        settle(800);
    }
    // Screens without a branch above, such as dm-call and dm-call-status, are complete after the
    // first wait.
    return true;
}

} // namespace PrivateMessagesShots
