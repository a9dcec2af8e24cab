#include "messenger/servers/messenger_server_settings_state.h"
#include "messenger_site_state.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "support/test_support.h"
#include "ui_support/fake_media.h"
#include "widgets/app_navigator.h"
#include "widgets/dialog_requests.h"

#include <QImage>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Saving, the listing switch and picture removal all post to this path, while uploads go to the
// media path below. Counting requests per path therefore tells which kind of action ran.
const QString kServer = QStringLiteral("/wp-json/zentrovia/v1/messenger/servers/1");
const QString kMedia = QStringLiteral("/wp-json/zentrovia/v1/messenger/servers/1/media");

// Goes through fromJson so that the tests also cover how the site's loosely typed values are read.
// Text that is not a JSON object gives an empty object, hence a record without fields and not an
// error.
MessengerServerSettings record(const char *json) {
    return MessengerServerSettings::fromJson(QJsonDocument::fromJson(json).object());
}

QJsonObject bodyOf(const SiteRequest &request) {
    return QJsonDocument::fromJson(request.body).object();
}

// The site's role keys are code: the page names the known ones in French, an unknown one as sent.
TEST(MessengerServerSettingsState, TheRoleLineNamesTheRoleInFrench) {
    const QList<std::pair<QString, QString>> cases{
        {"owner", "Rôle : propriétaire"},  {"admin", "Rôle : administrateur"}, {"member", "Rôle : membre"},
        {"moderator", "Rôle : moderator"}, {"Owner", "Rôle : Owner"},
    };
    // The lookup is case-sensitive: "owner" becomes "propriétaire", while "Owner" matches no known
    // key and is shown as it came.
    for (const auto &[role, line] : cases) {
        MessengerServerSettingsState state;
        state.setProperty("myRole", role);
        EXPECT_EQ(state.roleLine(), line) << role.toStdString();
    }
}

TEST(MessengerServerSettingsState, TheSwitchAndTheFieldsStartFromTheHubsRecord) {
    struct Case {
        const char *json;
        bool listed;
    };
    // Listed means true, the number 1 or the string "1". The string "true" and a missing field
    // both count as not listed.
    const QList<Case> cases{
        {R"({"name":"A","is_public":"1"})", true},     {R"({"name":"A","is_public":1})", true},
        {R"({"name":"A","is_public":true})", true},    {R"({"name":"A","is_public":0})", false},
        {R"({"name":"A","is_public":false})", false},  {R"({"name":"A"})", false},
        {R"({"name":"A","is_public":"true"})", false},
    };
    for (const Case &c : cases) {
        MessengerServerSettingsState state;
        state.setServer(record(c.json));
        // Called by hand because no QML engine is there to do it. The record is set first, as QML
        // would assign the properties before completing the object.
        state.componentComplete();
        EXPECT_EQ(state.isPublic(), c.listed) << c.json;
    }

    MessengerServerSettingsState state;
    state.setServer(
        record(R"({"name":"  rétro ","icon_url":"https://cdn.example/i.png","banner_url":null})"));
    state.componentComplete();
    EXPECT_EQ(state.name(), QString("  rétro "));
    // The initial skips leading spaces and is upper-cased, so "  rétro " gives "R", while name()
    // keeps the spaces as sent.
    EXPECT_EQ(state.iconInitial(), QString("R"));
    EXPECT_EQ(state.iconUrl(), QString("https://cdn.example/i.png"));
    EXPECT_EQ(state.bannerUrl(), QString());
    // Spaces alone count as no name: the initial becomes "?" and the invitation falls back to the
    // record's name.
    state.setName("   ");
    EXPECT_EQ(state.iconInitial(), QString("?"));
    EXPECT_EQ(state.inviteServerName(), QString("  rétro "))
        << "the record's name, as sent, while the field is blank";
    state.setName(" Nouveau nom ");
    EXPECT_EQ(state.inviteServerName(), QString("Nouveau nom")) << "the field's text, even before a save";
    // With neither a record nor a typed name, the last fallback is the word "Serveur".
    MessengerServerSettingsState nameless;
    nameless.componentComplete();
    EXPECT_EQ(nameless.inviteServerName(), QString("Serveur"));
}

/// The settings page's state for server 1 of the stand-in site (camille is its owner), with a file
/// dialog answered by the test.
class ServerSettingsTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }

    void SetUp() override {
        SiteTest::SetUp();
        // The session cookie for account 1 is in place before the state object is created, so its
        // requests are made as the server's owner.
        WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie,
                                       site->store<SiteAccounts>().openSession(1));
        // The picker is a process-wide instance pointing at a member of this fixture, so
        // TearDown() has to unset it before the fixture is destroyed.
        FilePicker::setInstance(&picker);
        // Notifications are process-wide as well. One left showing by an earlier test would
        // otherwise be read by notification().
        TransientNotifications::instance().dismiss();
        picture = tempDir.filePath("picture.png");
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(picture));
        settings = std::make_unique<MessengerServerSettingsState>();
        settings->setServerId(1);
        // This record is handed to the page only and is not written to the site. It starts with a
        // banner and no icon, so removing the banner has something to clear and an icon has to be
        // uploaded first.
        settings->setServer(record(R"({"id":1,"name":"Les Rôlistes du Dimanche","is_public":1,
                                       "icon_url":"","banner_url":"https://cdn.example/old.jpg"})"));
        settings->setProperty("myRole", "owner");
        settings->componentComplete();
    }
    void TearDown() override {
        // The state object goes first, while the picker and the site it uses are still there.
        settings.reset();
        FilePicker::setInstance(nullptr);
        SiteTest::TearDown();
    }
    // Gives an empty string when nothing is showing, so the text of a dismissed notification is
    // not mistaken for a new one.
    std::string notification() const {
        const TransientNotifications &notifications = TransientNotifications::instance();
        return notifications.visible() ? notifications.text().toStdString() : std::string();
    }
    // Counts every recorded request to the path, whatever its method, since the start of the test.
    int posts(const QString &path) const { return int(site->requestsTo(path).size()); }
    // A reference into the site's store, not a copy, so reading it after a request shows what the
    // site kept.
    MessengerSiteState::Server &server() { return site->store<MessengerSiteState>().servers[0]; }

    FakeFilePicker picker;
    QString picture;
    std::unique_ptr<MessengerServerSettingsState> settings;
};

TEST_F(ServerSettingsTest, PicturesUploadAtOnceAndAReplyWithoutUrlUsesItsServer) {
    // Cancelled: nothing changes and nothing shows progress.
    QSignalSpy busy(settings.get(), &MessengerServerSettingsState::busyChanged);
    // No picture is queued in the fake picker, which stands for a cancelled dialog. The dialog is
    // still asked for once, with the icon's limits, but the state never turns busy.
    runSync(settings->pickAndUploadAndWait("icon"));
    EXPECT_EQ(picker.imageRequests, 1);
    EXPECT_EQ(picker.lastImageRequest.maxWidth, 512);
    EXPECT_EQ(picker.lastImageRequest.maxHeight, 512);
    EXPECT_EQ(picker.lastImageRequest.quality, 88);
    EXPECT_EQ(busy.count(), 0);
    EXPECT_EQ(posts(kMedia), 0);

    // An icon: the site's url, and the progress on that button only while it runs.
    picker.images = {picture};
    bool sawUploading = false;
    // The upload is over by the time runSync returns, so its progress can only be seen from inside
    // the signal. The connection stays active for the later uploads, where the uploadingIcon()
    // test leaves the banner ones out.
    QObject::connect(settings.get(), &MessengerServerSettingsState::busyChanged, [&] {
        if (settings->uploadingIcon()) {
            sawUploading = true;
            EXPECT_TRUE(settings->busy());
            EXPECT_FALSE(settings->saving()) << "the top bar's button keeps its label during an upload";
        }
    });
    runSync(settings->pickAndUploadAndWait("icon"));
    EXPECT_TRUE(sawUploading);
    EXPECT_FALSE(settings->busy());
    EXPECT_EQ(notification(), "Icône mise à jour.");
    EXPECT_FALSE(settings->iconUrl().isEmpty());
    // The page must show the address the site stored, not the local path of the picked file.
    EXPECT_EQ(settings->iconUrl(), site->store<MessengerSiteState>().servers[0].iconUrl);

    // A banner reply without `url`: the server's banner_url; with neither, no banner.
    picker.images = {picture, picture};
    site->scriptOnce(
        "POST", kMedia,
        SiteReply::json(QJsonObject{{"server", QJsonObject{{"banner_url", "https://cdn.example/b.jpg"}}}}));
    runSync(settings->pickAndUploadAndWait("banner"));
    EXPECT_EQ(picker.lastImageRequest.maxWidth, 1920);
    EXPECT_EQ(picker.lastImageRequest.maxHeight, 1080);
    EXPECT_EQ(settings->bannerUrl(), QString("https://cdn.example/b.jpg"));
    EXPECT_EQ(notification(), "Bannière mise à jour.");
    // A successful reply with neither `url` nor `server` empties the banner: it goes from b.jpg to
    // an empty string and does not keep the previous address.
    site->scriptOnce("POST", kMedia, SiteReply::json(QJsonObject{{"success", true}}));
    runSync(settings->pickAndUploadAndWait("banner"));
    EXPECT_EQ(settings->bannerUrl(), QString());

    // A refused upload keeps the addresses.
    picker.images = {picture};
    // Taken before the refused upload, to compare with afterwards. The error text shown is the
    // site's own message.
    const QString icon = settings->iconUrl();
    site->scriptOnce("POST", kMedia, SiteReply::wpError(400, "zvr_empty_file", "Fichier image vide."));
    runSync(settings->pickAndUploadAndWait("icon"));
    EXPECT_EQ(notification(), "Fichier image vide.");
    EXPECT_EQ(settings->iconUrl(), icon);
    EXPECT_FALSE(settings->busy());
}

TEST_F(ServerSettingsTest, RemovingAPictureSendsOneFlag) {
    runSync(settings->clearMediaAndWait("banner"));
    ASSERT_EQ(posts(kServer), 1);
    // The body carries the one flag and no name, so removing a picture does not also save what is
    // typed in the name field.
    const QJsonObject body = bodyOf(site->requestsTo(kServer)[0]);
    EXPECT_TRUE(body.value("clear_banner").toBool());
    EXPECT_FALSE(body.contains("clear_icon"));
    EXPECT_FALSE(body.contains("name"));
    EXPECT_EQ(settings->bannerUrl(), QString());
    EXPECT_EQ(notification(), "") << "no notification on success";

    // A reply without `server` clears that picture alone; a failure keeps the addresses.
    picker.images = {picture};
    runSync(settings->pickAndUploadAndWait("icon"));
    const QString icon = settings->iconUrl();
    // Without a real icon here, the comparisons below would only match one empty string with
    // another.
    ASSERT_FALSE(icon.isEmpty());
    site->scriptOnce("POST", kServer, SiteReply::json(QJsonObject{{"success", true}}));
    runSync(settings->clearMediaAndWait("banner"));
    EXPECT_EQ(settings->iconUrl(), icon);
    site->scriptOnce("POST", kServer, SiteReply::wpError(500, "zvr_down", "Service en panne."));
    runSync(settings->clearMediaAndWait("icon"));
    EXPECT_EQ(notification(), "Service en panne.");
    EXPECT_EQ(settings->iconUrl(), icon);
    EXPECT_FALSE(settings->saving());
}

TEST_F(ServerSettingsTest, TheSwitchShowsAtOnceGoesBackOnFailureAndKeepsItsValueOnAnIncompleteReply) {
    // Off, then the site's record.
    settings->setListed(false);
    // setListed() returns before the reply, so the new value and the saving state can be read
    // straight away. The site's record is checked only after the wait.
    EXPECT_FALSE(settings->isPublic()) << "shown at once";
    EXPECT_TRUE(settings->saving());
    ASSERT_TRUE(waitUntil([&] { return !settings->busy(); }));
    EXPECT_FALSE(server().isPublic);
    EXPECT_EQ(notification(), "Serveur retiré de l’annuaire.");
    EXPECT_FALSE(bodyOf(site->requestsTo(kServer).last()).value("is_public").toBool());

    // On, over a reply whose server lacks is_public: the value asked for stays, and so does the save.
    site->scriptOnce("POST", kServer, SiteReply::json(QJsonObject{{"server", QJsonObject{{"id", 1}}}}));
    // The scripted reply bypasses the site's own handling, so its record still says false from the
    // step before, although the page shows true.
    runSync(settings->setListedAndWait(true));
    EXPECT_TRUE(settings->isPublic());
    EXPECT_EQ(notification(), "Serveur listé dans l’annuaire.");
    // This save meets no script and reaches the real route. It sends the true kept by the page,
    // and only now does the site's record become true.
    runSync(settings->saveAndWait());
    EXPECT_TRUE(bodyOf(site->requestsTo(kServer).last()).value("is_public").toBool());
    EXPECT_TRUE(server().isPublic);

    // A reply that says "not listed" wins.
    site->scriptOnce("POST", kServer,
                     SiteReply::json(QJsonObject{{"server", QJsonObject{{"is_public", "0"}}}}));
    // The request asked for true, but the reply's "0" is read as false and replaces it.
    runSync(settings->setListedAndWait(true));
    EXPECT_FALSE(settings->isPublic());

    // Off on a failing site: back on, with the error.
    settings->setListed(true);
    // The previous step left the switch off. It has to be on again first, so that the failed
    // change has a value to return to.
    ASSERT_TRUE(waitUntil([&] { return !settings->busy(); }));
    site->scriptOnce("POST", kServer, SiteReply::wpError(500, "zvr_down", "Service en panne."));
    runSync(settings->setListedAndWait(false));
    EXPECT_TRUE(settings->isPublic());
    EXPECT_EQ(notification(), "Service en panne.");
}

TEST_F(ServerSettingsTest, SavingSendsTheNameAndListingAndClosesWithTheRecord) {
    QSignalSpy saved(settings.get(), &MessengerServerSettingsState::saved);

    // A blank name sends nothing.
    settings->setName("   ");
    // Spaces alone are refused before any request, so the page shows the error, posts nothing and
    // does not emit `saved`.
    runSync(settings->saveAndWait());
    EXPECT_EQ(notification(), "Le nom du serveur est requis.");
    EXPECT_EQ(posts(kServer), 0);
    EXPECT_EQ(saved.count(), 0);

    // The site's record.
    settings->setName("  Les Rôlistes  ");
    runSync(settings->saveAndWait());
    const QJsonObject body = bodyOf(site->requestsTo(kServer).last());
    // The name is trimmed on its way out: "  Les Rôlistes  " is sent, and then stored by the site,
    // without its outer spaces.
    EXPECT_EQ(body.value("name").toString(), QString("Les Rôlistes"));
    EXPECT_TRUE(body.value("is_public").toBool());
    EXPECT_FALSE(body.contains("clear_icon") || body.contains("clear_banner"));
    EXPECT_EQ(notification(), "Serveur enregistré.");
    ASSERT_EQ(saved.count(), 1);
    // The signal carries the record that the page closes with, so it must hold the trimmed name
    // and not the typed one.
    EXPECT_EQ(saved[0][0].value<MessengerServerSettings>().name, QString("Les Rôlistes"));
    EXPECT_EQ(server().name, QString("Les Rôlistes"));

    // A reply without `server`: the page's own values.
    site->scriptOnce("POST", kServer, SiteReply::json(QJsonObject{{"success", true}}));
    runSync(settings->saveAndWait());
    ASSERT_EQ(saved.count(), 2);
    // Built from the page itself: id 1, the trimmed name, no icon, the banner from SetUp() and the
    // listing still on.
    EXPECT_EQ(saved[1][0].value<MessengerServerSettings>(),
              (MessengerServerSettings{1, QStringLiteral("Les Rôlistes"), QString(),
                                       QStringLiteral("https://cdn.example/old.jpg"), true}));

    // A failure keeps the page open with the member's input.
    site->scriptOnce("POST", kServer, SiteReply::wpError(403, "zvr_forbidden", "Action refusée."));
    // Typed after the last successful save, so it exists only on the page. A refusal must neither
    // emit `saved` a third time nor reset the field.
    settings->setName("Autre");
    runSync(settings->saveAndWait());
    EXPECT_EQ(saved.count(), 2);
    EXPECT_EQ(notification(), "Action refusée.");
    EXPECT_EQ(settings->name(), QString("Autre"));
    EXPECT_FALSE(settings->busy());
}

TEST_F(ServerSettingsTest, WhileBusyNothingElseStarts) {
    site->scriptOnce(
        "POST", kServer,
        SiteReply::json(QJsonObject{{"server", QJsonObject{{"is_public", false}}}}).withDelay(300));
    // The reply is delayed by 300 ms, which keeps the state busy while each other action is tried
    // below.
    settings->setListed(false);
    ASSERT_TRUE(settings->busy());
    picker.images = {picture};
    // These are the forms that do not wait, as the page would call them. Each has to give up at
    // once because the switch's change is still running.
    settings->pickAndUpload("icon");
    settings->clearMedia("banner");
    settings->save();
    QSignalSpy pushed(&AppNavigator::instance(), &AppNavigator::pushRequested);
    QSignalSpy dialogs(&DialogRequests::instance(), &DialogRequests::openRequested);
    settings->manageRoles();
    settings->createInvite();
    ASSERT_TRUE(waitUntil([&] { return !settings->busy(); }));
    // Runs on for 100 ms after the state is idle, so that an action merely postponed, and not
    // dropped, would still show up in the counts.
    spinFor(100);
    EXPECT_EQ(picker.imageRequests, 0);
    // The single request is the switch's own, so the save and the banner removal sent nothing.
    EXPECT_EQ(posts(kServer), 1);
    EXPECT_EQ(posts(kMedia), 0);
    EXPECT_EQ(pushed.count(), 0);
    EXPECT_EQ(dialogs.count(), 0);

    // Once idle, "Gérer les rôles" pushes the members page, not embedded.
    settings->manageRoles();
    ASSERT_EQ(pushed.count(), 1);
    // No navigator displays the page here, so the test reads the request from the signal and ends
    // it itself with finish().
    auto *request = pushed[0][0].value<NavigationRequest *>();
    EXPECT_EQ(request->page().fileName(), QString("MessengerMembersPanel.qml"));
    EXPECT_EQ(request->properties().value("serverId").toLongLong(), 1);
    EXPECT_EQ(request->properties().value("myRole").toString(), QString("owner"));
    EXPECT_FALSE(request->properties().value("embedded").toBool());
    request->finish();
}

} // namespace
