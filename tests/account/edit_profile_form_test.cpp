/*
 * Drives the profile form against a scripted site and checks what it loads, what it posts and what
 * it tells the member. A test scripts the profile route where it needs other data, opens the form,
 * waits for the load to end, changes fields and saves, then reads the requests the site recorded.
 * Loading and saving share one address and differ by method, so the helpers pick out the POSTs.
 * Notifications gather in `shown` from SetUp on, so a test that compares the whole list also
 * proves that nothing else was shown.
 */
#include "account/edit_profile_form_state.h"
#include "services/site_route_prefixes.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "support/test_support.h"
#include "ui_support/qml_view.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

namespace {

using SiteRoutePrefix::kMobile;
const QString kProfile = kMobile + QStringLiteral("/profile");

class EditProfileFormTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }
    void SetUp() override {
        SiteTest::SetUp();
        // The session is opened in the site's own store, so the cookie carries one that the site
        // knows.
        WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie,
                                       site->store<SiteAccounts>().openSession(1));
        // The notifications are a process-wide object; with `context` as receiver the connection
        // ends with the fixture that the lambda captures.
        QObject::connect(&TransientNotifications::instance(), &TransientNotifications::changed, &context,
                         [this] {
                             // A change that leaves nothing visible is not recorded, so the list
                             // holds the texts alone, in the order they appeared.
                             if (TransientNotifications::instance().visible())
                                 shown.append(TransientNotifications::instance().text());
                         });
    }

    // Takes the inner profile object and wraps it as the site's answer. It must run before
    // openForm(), which reads the profile; text that does not parse as a JSON object becomes an
    // empty profile.
    void scriptProfile(const char *json) {
        site->script("GET", kProfile,
                     SiteReply::json(QJsonObject{{"success", true},
                                                 {"profile", QJsonDocument::fromJson(json).object()}}));
    }
    // No QML engine builds the form here, so componentComplete() is called by hand. The wait ends
    // on a failed load as well as on a good one, so a caller that needs the profile checks
    // status() itself.
    std::unique_ptr<EditProfileFormState> openForm() {
        auto form = std::make_unique<EditProfileFormState>();
        form->componentComplete();
        EXPECT_TRUE(waitUntil([&] { return form->status() != LoadState::Loading; }));
        return form;
    }
    /// The fields of the last save, in the order sent.
    QList<std::pair<QString, QString>> sentFields() const {
        QList<std::pair<QString, QString>> fields;
        for (const SiteRequest &request : site->requestsTo(kProfile)) {
            if (request.method != "POST")
                continue;
            // Each POST overwrites the one before, which leaves the last; with no POST at all the
            // list stays empty.
            fields = request.form;
        }
        return fields;
    }
    QString sent(const QString &key) const {
        for (const auto &[k, value] : sentFields()) {
            if (k == key)
                return value;
        }
        // Tells a field that was not sent from one sent empty: sent("display_name") is "" when the
        // form posted the key without text. No expected value may therefore be this marker.
        return QStringLiteral("<absent>");
    }
    int posts() const {
        int count = 0;
        for (const SiteRequest &request : site->requestsTo(kProfile))
            count += request.method == "POST";
        return count;
    }
    // Counts the POSTs first, so a second save in the same test waits for its own request: with 1
    // already recorded it waits for 2. A failing ASSERT here leaves this helper alone, and the
    // calling test goes on.
    void saveAndWait(EditProfileFormState &form) {
        const int before = posts();
        form.save();
        ASSERT_TRUE(waitUntil([&] { return posts() > before && !form.saving(); }));
    }

    QObject context;
    QStringList shown;
};

TEST_F(EditProfileFormTest, TheFormOpensWithTheProfileAndSendsItBackInOrder) {
    auto form = openForm();
    ASSERT_EQ(form->status(), LoadState::Ready);
    EXPECT_TRUE(form->canSave());
    EXPECT_EQ(form->texts().value("display_name").toString(), "Camille Laurent");
    EXPECT_EQ(form->texts().value("social_x").toString(), "camille_joue");
    EXPECT_EQ(form->texts().value("gaming_psn").toString(), "Camille-RPG");
    EXPECT_EQ(form->ownedConsoles(), QStringList({"ps5", "switch", "pc"}));
    EXPECT_EQ(form->profileVisibility(), "public");
    EXPECT_EQ(form->visibilityIndex(), 0);
    EXPECT_TRUE(form->showSocials());

    QSignalSpy saved(form.get(), &EditProfileFormState::saved);
    saveAndWait(*form);
    QStringList keys;
    for (const auto &[key, value] : sentFields())
        keys << key;
    // An untouched form still sends all its fields, and the comparison covers their order too: a
    // field added to the form, or moved, has to be changed here as well.
    EXPECT_EQ(keys,
              QStringList({"display_name", "email", "about_description", "profile_visibility", "social_x",
                           "social_instagram", "social_youtube", "social_twitch", "gaming_psn", "gaming_xbox",
                           "gaming_steam", "privacy_show_socials", "privacy_profile_indexing",
                           "privacy_community_mentions", "owned_consoles"}));
    EXPECT_EQ(sent("owned_consoles"), "ps5,switch,pc");
    EXPECT_EQ(sent("privacy_show_socials"), "1");
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(shown, QStringList{"Profil mis à jour."});
}

TEST_F(EditProfileFormTest, AProfileWithoutSocialsHandlesOrConsolesOpensEmpty) {
    // Three values have the wrong shape: a list for the socials, a text for the handles, an object
    // for the consoles. Each must read as empty without failing the load. The visibility is left
    // out and falls back to private, index 1.
    scriptProfile(R"({"name":"Zoé","socials":[],"gaming_handles":"aucun","owned_consoles":{"ps5":true}})");
    auto form = openForm();
    ASSERT_EQ(form->status(), LoadState::Ready);
    EXPECT_EQ(form->texts().value("display_name").toString(), "Zoé");
    for (const char *field : {"email", "about_description", "social_x", "social_instagram", "social_youtube",
                              "social_twitch", "gaming_psn", "gaming_xbox", "gaming_steam"})
        EXPECT_EQ(form->texts().value(field).toString(), "") << field;
    EXPECT_TRUE(form->ownedConsoles().isEmpty());
    for (const QVariant &row : form->consoleRows())
        EXPECT_FALSE(row.toMap().value("checked").toBool())
            << row.toMap().value("key").toString().toStdString();
    EXPECT_EQ(form->profileVisibility(), "private");
    EXPECT_EQ(form->visibilityIndex(), 1);
    EXPECT_EQ(form->visibilityOptions().size(), 2);
}

TEST_F(EditProfileFormTest, PrivacySwitchesReadTrueOneAndTextOne) {
    const QList<std::pair<const char *, bool>> cases{
        {R"({"privacy_show_socials":true})", true},
        {R"({"privacy_show_socials":1})", true},
        {R"({"privacy_show_socials":"1"})", true},
        {R"({"privacy_show_socials":false})", false},
        {R"({"privacy_show_socials":"0"})", false},
        {R"({"privacy_show_socials":0})", false},
        {R"({})", false},
    };
    // No case names the indexing switch, so it must stay off throughout: a missing switch reads as
    // false, and one switch must not leak into another.
    for (const auto &[json, on] : cases) {
        scriptProfile(json);
        auto form = openForm();
        EXPECT_EQ(form->showSocials(), on) << json;
        EXPECT_FALSE(form->profileIndexing()) << json;
    }
    // What the form sends, a site keeps as text: the next opening shows the member's choice again.
    scriptProfile(
        R"({"privacy_show_socials":"1","privacy_profile_indexing":"0","privacy_community_mentions":1})");
    auto form = openForm();
    EXPECT_TRUE(form->showSocials());
    EXPECT_FALSE(form->profileIndexing());
    EXPECT_TRUE(form->communityMentions());
    // Text "1" and number 1 were loaded, and both go back as the text "1"; text "0" goes back as
    // "0", not as a missing field.
    saveAndWait(*form);
    EXPECT_EQ(sent("privacy_show_socials"), "1");
    EXPECT_EQ(sent("privacy_profile_indexing"), "0");
    EXPECT_EQ(sent("privacy_community_mentions"), "1");
}

TEST_F(EditProfileFormTest, ConsolesKeepTheirOrderAndUnknownValuesGoBack) {
    scriptProfile(R"({"owned_consoles":["ps5","wii_u","pc"],"profile_visibility":"amis"})");
    auto form = openForm();
    // The unknown visibility is offered as its own text, selected.
    const QVariantList options = form->visibilityOptions();
    ASSERT_EQ(options.size(), 3);
    EXPECT_EQ(options.at(0).toMap().value("label").toString(), "Profil public");
    EXPECT_EQ(options.at(1).toMap().value("label").toString(), "Profil privé");
    EXPECT_EQ(options.at(2).toMap().value("label").toString(), "amis");
    EXPECT_EQ(form->visibilityIndex(), 2);

    // Starting from ps5, wii_u, pc: removing ps5 leaves wii_u, pc; ticking ps4 appends it at the
    // end; ticking pc again changes nothing. The save sends "wii_u,pc,ps4", with the value the
    // form does not know still in it.
    form->setConsole("ps5", false);
    form->setConsole("ps4", true);
    form->setConsole("pc", true); // already ticked: stays in its place
    form->setText("social_twitch", "  camillelive  ");
    form->setText("display_name", "");
    saveAndWait(*form);
    EXPECT_EQ(sent("owned_consoles"), "wii_u,pc,ps4");
    EXPECT_EQ(sent("profile_visibility"), "amis");
    EXPECT_EQ(sent("social_twitch"), "camillelive");
    // An emptied field is sent as empty text, not dropped.
    EXPECT_EQ(sent("display_name"), "");

    // Once the member picks, the pick goes.
    form->setProfileVisibility("private");
    saveAndWait(*form);
    EXPECT_EQ(sent("profile_visibility"), "private");
}

TEST_F(EditProfileFormTest, AFailedSaveKeepsTheFormAndCanBeTriedAgain) {
    auto form = openForm();
    form->setText("about_description", "Nouveau texte");
    form->setConsole("ps4", true);
    // The answer comes once and 150 ms late, so the form is still saving when the second press
    // comes; the later save gets the site's normal answer.
    site->scriptOnce("POST", kProfile, SiteReply::json(QJsonObject{{"code", "boom"}}, 500).withDelay(150));
    QSignalSpy saved(form.get(), &EditProfileFormState::saved);
    form->save();
    EXPECT_TRUE(form->saving());
    EXPECT_FALSE(form->canSave());
    form->save(); // a second press while it runs sends nothing more
    ASSERT_TRUE(waitUntil([&] { return !form->saving(); }));
    EXPECT_EQ(posts(), 1);
    EXPECT_EQ(shown, QStringList{"Erreur: Mise à jour profil impossible (500)."});
    EXPECT_EQ(saved.count(), 0);
    EXPECT_TRUE(form->canSave());
    EXPECT_EQ(form->texts().value("about_description").toString(), "Nouveau texte");
    EXPECT_EQ(form->ownedConsoles(), QStringList({"ps5", "switch", "pc", "ps4"}));

    saveAndWait(*form);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(sent("about_description"), "Nouveau texte");
}

TEST_F(EditProfileFormTest, AFailedLoadAllowsNoSaveUntilARetryReadsTheProfile) {
    // The reply is valid JSON, but a text where an object is expected, so the load fails on its
    // format rather than on the network.
    site->scriptOnce("GET", kProfile, SiteReply::json(QJsonValue("pas un profil")));
    auto form = openForm();
    ASSERT_EQ(form->status(), LoadState::Failed);
    EXPECT_EQ(form->loadError(), "Format profil invalide.");
    EXPECT_FALSE(form->canSave());
    form->save();
    // Gives a wrongly sent POST time to reach the site; counted at once, it would be missed.
    spinFor(100);
    EXPECT_EQ(posts(), 0);

    // The scripted failure is used up, so this load reads the normal profile.
    form->load();
    ASSERT_TRUE(waitUntil([&] { return form->status() == LoadState::Ready; }));
    EXPECT_EQ(form->loadError(), "");
    EXPECT_EQ(form->texts().value("display_name").toString(), "Camille Laurent");
    EXPECT_TRUE(form->canSave());
}

TEST_F(EditProfileFormTest, TheFormOpensInItsFirstFieldAndEnterInTheLastSaves) {
    QmlView view(QStringLiteral("qrc:/Zentrovia/Account/EditProfileScreen.qml"), QSize(900, 720));
    ASSERT_NE(view.root(), nullptr);
    auto *form = view.root()->property("form").value<EditProfileFormState *>();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(waitUntil([&] { return form->status() == LoadState::Ready; }));
    QQuickItem *name = view.find("display_nameField");
    QQuickItem *steam = view.find("gaming_steamField");
    ASSERT_TRUE(name && steam);
    // The first key goes to whatever holds the focus, so the test waits until the name field has
    // it.
    ASSERT_TRUE(QmlView::waitFor([&] { return name->hasActiveFocus(); }));

    // Enter in a field moves on to the next one and saves nothing.
    QTest::keyClick(view.window, Qt::Key_Return);
    EXPECT_TRUE(view.find("emailField")->hasActiveFocus());
    EXPECT_EQ(posts(), 0);

    steam->forceActiveFocus();
    // Selects the loaded text so that the typed name replaces it instead of being added to it.
    QTest::keyClick(view.window, Qt::Key_A, Qt::ControlModifier);
    for (const char c : std::string("camille_l"))
        QTest::keyClick(view.window, c);
    QTest::keyClick(view.window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return posts() == 1 && !form->saving(); }));
    EXPECT_EQ(sent("gaming_steam"), "camille_l");
}

TEST_F(EditProfileFormTest, AFormClosedMidSaveShowsNothing) {
    auto form = openForm();
    site->scriptOnce("POST", kProfile, SiteReply::json(QJsonObject{{"success", true}}).withDelay(150));
    form->save();
    form.reset();
    // The form is already gone, yet its request must still reach the site. The answer follows 150
    // ms later, and the 400 ms wait below leaves room for it to arrive and, wrongly, show
    // something.
    ASSERT_TRUE(waitUntil([&] { return posts() == 1; }));
    spinFor(400);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();
}

} // namespace
