/*
 * Checks the readers' reviews section: how it reads the extras of a review, when it asks who is
 * signed in, and what a submission sends, shows and keeps. A section is given its API and extras,
 * then componentComplete() starts the session probe, and session() leaves Unknown when the answer
 * is in. Tests run submitFlow() to its end, or call submit() when they must act while the request
 * is still pending. Messages to the member go through the single TransientNotifications instance,
 * which outlives any one section.
 */
#include "news/reviews/reader_reviews_section_state.h"
#include "services/site_route_prefixes.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "support/test_support.h"
#include "utils/json_utils.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

using SiteRoutePrefix::kMobile;

QJsonObject json(const char *text) {
    return Json::decode(QByteArray(text)).toObject();
}

TEST(ReaderReviewsRules, TheGameTermIdIsReadLeniently) {
    // Numbers lose their fraction (12.9 gives 12), while a string is trimmed and must then be a
    // whole decimal number, so "12.9" and "0x1A" give 0. 1e300 does not fit in 64 bits and gives 0
    // too. A negative id comes through as it is, so users of the value must test for > 0 and not
    // for != 0.
    const std::pair<const char *, qint64> cases[] = {
        {R"({"game_term_id": 12})", 12},     {R"({"game_term_id": "12"})", 12},
        {R"({"game_term_id": " 12 "})", 12}, {R"({"game_term_id": 12.9})", 12},
        {R"({"game_term_id": "abc"})", 0},   {R"({"game_term_id": "12.9"})", 0},
        {R"({"game_term_id": "0x1A"})", 0},  {R"({"game_term_id": -3})", -3},
        {R"({"game_term_id": null})", 0},    {R"({"game_term_id": true})", 0},
        {R"({"game_term_id": [12]})", 0},    {R"({})", 0},
        {R"({"game_term_id": 1e300})", 0},   {R"({"game_term_id": "9"})", 9},
    };
    for (const auto &[extras, id] : cases)
        EXPECT_EQ(parseGameTermId(json(extras)), id) << extras;
}

TEST(ReaderReviewsRules, TheSummaryAndTheButtonFollowTheExtras) {
    struct Case {
        const char *extras;
        const char *summary;
        const char *gameName;
        bool button;
        bool buttonEnabled;
    };
    // The count is cut to a whole number (2.9 reads 2) and the average is shown with one decimal
    // (7.25 reads 7.3). With no reviews the average is ignored, even when the site sends 9; with
    // reviews but an average of the wrong type, it reads 0.0.
    const Case cases[] = {
        {R"({"reader_reviews_count": 4, "reader_reviews_average": 7.25, "game_term_id": 56,
             "game_name": " Elden Ring ", "readers_url": "https://zentrovia.local/avis"})",
         "Moyenne 7.3/10 sur 4 avis.", "Elden Ring", true, true},
        {R"({"reader_reviews_count": 0, "reader_reviews_average": 9})",
         "Pas encore d'avis lecteurs enregistrés pour ce jeu sur le site.", "", false, false},
        // Without a game but with the readers' page: the button shows, disabled, and no form.
        {R"({"reader_reviews_count": 2.9, "reader_reviews_average": 8, "readers_url": " https://x.fr/a "})",
         "Moyenne 8.0/10 sur 2 avis.", "", true, false},
        // Values of the wrong type count as absent.
        {R"({"reader_reviews_count": "4", "reader_reviews_average": "7", "game_name": 5, "readers_url": []})",
         "Pas encore d'avis lecteurs enregistrés pour ce jeu sur le site.", "", false, false},
        {R"({"reader_reviews_count": 3, "reader_reviews_average": "7.5"})", "Moyenne 0.0/10 sur 3 avis.", "",
         false, false},
        {R"({})", "Pas encore d'avis lecteurs enregistrés pour ce jeu sur le site.", "", false, false},
    };
    for (const Case &c : cases) {
        ReaderReviewsSectionState section;
        section.setExtras(json(c.extras));
        EXPECT_EQ(section.summary(), QString::fromUtf8(c.summary)) << c.extras;
        EXPECT_EQ(section.gameName(), QString::fromUtf8(c.gameName)) << c.extras;
        EXPECT_EQ(section.showsGameButton(), c.button) << c.extras;
        // Whether the button is enabled is not a value of its own here: it follows from a positive
        // game id.
        EXPECT_EQ(section.gameId() > 0, c.buttonEnabled) << c.extras;
    }
}

class ReaderReviewsSectionTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }
    // Opens a session on the site and sets its cookie, without going through a login. It must come
    // before section(), whose probe reads the session as it is at that moment.
    void signIn(int userId) {
        WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie,
                                       site->store<SiteAccounts>().openSession(userId));
    }
    // Gives a section that is ready for use: the extras come from the site's own route, and the
    // wait ensures that no test starts while the session is still Unknown.
    std::unique_ptr<ReaderReviewsSectionState> section() {
        auto state = std::make_unique<ReaderReviewsSectionState>();
        state->setApi(&api);
        state->setExtras(runSync(api.service().fetchReviewExtras(201)));
        state->componentComplete();
        EXPECT_TRUE(
            waitUntil([&] { return state->session() != ReaderReviewsSectionState::SessionState::Unknown; }));
        return state;
    }
    QList<SiteRequest> submissions() const { return site->requestsTo(kMobile + "/review/submit-user"); }
    QString notification() const { return TransientNotifications::instance().text(); }

    SiteApi api;
};

TEST_F(ReaderReviewsSectionTest, TheSessionIsProbedOnce) {
    auto guest = section();
    EXPECT_EQ(guest->session(), ReaderReviewsSectionState::SessionState::SignedOut);
    signIn(2);
    auto member = section();
    EXPECT_EQ(member->session(), ReaderReviewsSectionState::SessionState::SignedIn);
    // A second componentComplete() must not probe again. The short spin gives a stray request time
    // to reach the site before they are counted.
    member->componentComplete();
    spinFor(100);
    EXPECT_EQ(site->requestsTo(kMobile + "/me").size(), 2); // one per section
}

TEST_F(ReaderReviewsSectionTest, ABlankTitleOrTextIsRefusedWithNothingSent) {
    signIn(2);
    auto state = section();
    // A blank title, a blank text, then both. Spaces and line breaks alone count as blank.
    for (const auto &[title, text] :
         QList<std::pair<QString, QString>>{{"   ", "Un texte"}, {"Un titre", " \n "}, {"", ""}}) {
        state->setTitle(title);
        state->setText(text);
        runSync(state->submitFlow());
        EXPECT_EQ(notification(), "Titre et texte sont requis.");
        EXPECT_FALSE(state->submitting());
    }
    EXPECT_TRUE(submissions().isEmpty());
}

TEST_F(ReaderReviewsSectionTest, ASubmissionSendsTheRatingAndShowsTheSitesMessage) {
    signIn(2);
    auto state = section();
    QSignalSpy submitted(state.get(), &ReaderReviewsSectionState::reviewSubmitted);
    EXPECT_DOUBLE_EQ(state->rating(), 7.0);
    EXPECT_EQ(state->ratingText(), "7.0");
    state->setTitle(QStringLiteral("  À plusieurs, génial "));
    state->setText(QStringLiteral(" Les expéditions passent vite. "));
    state->setRating(9.5);
    EXPECT_EQ(state->ratingText(), "9.5");
    runSync(state->submitFlow());
    ASSERT_EQ(submissions().size(), 1);
    // The body is compared as text, so the order of the keys counts as well. The game id goes out
    // as a string and the rating as a number, and both texts are trimmed.
    EXPECT_EQ(
        QString::fromUtf8(submissions().first().body),
        R"({"game_id":"56","title":"À plusieurs, génial","content":"Les expéditions passent vite.","rating":9.5,"product_type":"game"})");
    EXPECT_EQ(notification(), "Merci ! Ton avis sera publié après modération.");
    EXPECT_EQ(submitted.size(), 1);
    // Success puts the fields back to their starting values, the rating to 7.0 and not to 0.
    EXPECT_EQ(state->title(), QString());
    EXPECT_EQ(state->text(), QString());
    EXPECT_DOUBLE_EQ(state->rating(), 7.0);
    EXPECT_FALSE(state->submitting());

    // A reply without a message.
    site->scriptOnce("POST", kMobile + "/review/submit-user", SiteReply::empty(204));
    // The fields are filled again because the first success emptied them, and blank ones would be
    // refused before anything is sent. The 204 reply has no body, so the section must fall back on
    // a text of its own.
    state->setTitle(QStringLiteral("Titre"));
    state->setText(QStringLiteral("Texte"));
    runSync(state->submitFlow());
    EXPECT_EQ(notification(), "Avis envoyé.");
}

TEST_F(ReaderReviewsSectionTest, AFailureKeepsTheFields) {
    auto state = section(); // signed out: the site refuses
    QSignalSpy submitted(state.get(), &ReaderReviewsSectionState::reviewSubmitted);
    state->setTitle(QStringLiteral("Titre"));
    state->setText(QStringLiteral("Texte"));
    state->setRating(3.5);
    runSync(state->submitFlow());
    EXPECT_EQ(notification(), "Connecte-toi pour publier un avis.");
    // The three fields keep what was entered, so that the member can sign in and send again
    // without typing it twice.
    EXPECT_EQ(state->title(), "Titre");
    EXPECT_EQ(state->text(), "Texte");
    EXPECT_DOUBLE_EQ(state->rating(), 3.5);
    EXPECT_EQ(submitted.size(), 0);
    EXPECT_FALSE(state->submitting());
}

TEST_F(ReaderReviewsSectionTest, RatingsStayWithinTheScale) {
    ReaderReviewsSectionState state;
    // Values outside 0 to 10 are brought to the nearest end, not refused: 12 gives 10 and -1 gives
    // 0.
    state.setRating(12);
    EXPECT_DOUBLE_EQ(state.rating(), 10);
    state.setRating(-1);
    EXPECT_DOUBLE_EQ(state.rating(), 0);
}

TEST_F(ReaderReviewsSectionTest, ASectionGoneDuringItsCallsChangesNothing) {
    signIn(2);
    site->script("GET", kMobile + "/me",
                 SiteReply::json(QJsonObject{{"user", QJsonObject{}}}).withDelay(300));
    // First case: the section goes while its session probe is waiting on a reply delayed by 300
    // ms. The scripts are then cleared so that the next section gets the site's usual answers.
    auto probing = std::make_unique<ReaderReviewsSectionState>();
    probing->componentComplete();
    probing.reset();
    site->clearScripts();

    auto state = section();
    auto submission = std::make_shared<SiteHold>();
    site->script("POST", kMobile + "/review/submit-user",
                 SiteReply::json(QJsonObject{{"message", "Merci"}}).heldBy(submission));
    // A plain counter outside the section, so that it can still be read once the section is gone.
    int submitted = 0;
    QObject::connect(state.get(), &ReaderReviewsSectionState::reviewSubmitted, [&] { ++submitted; });
    state->setTitle(QStringLiteral("Titre"));
    state->setText(QStringLiteral("Texte"));
    // submit() returns at once, which lets the test destroy the section while the request is held.
    state->submit();
    // The request must have reached the site first, otherwise the section would go with no call
    // under way.
    ASSERT_TRUE(waitUntil([&] { return !submissions().isEmpty(); }));
    // Clears any notification already showing, so that one seen at the end could only come from
    // the destroyed section.
    TransientNotifications::instance().dismiss();
    state.reset();
    // Released only after the section is gone, so the successful reply arrives with nobody left to
    // receive it.
    submission->release();
    // Long enough for the released reply and for the probe's 300 ms delay, so both late answers
    // have had time to do harm.
    spinFor(700);
    EXPECT_FALSE(TransientNotifications::instance().visible());
    EXPECT_EQ(submitted, 0);
}

} // namespace
