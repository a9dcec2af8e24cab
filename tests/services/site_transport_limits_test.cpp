#include "services/wp_api_service_testing.h"
#include "support/test_support.h"
#include "utils/app_error.h"
#include "utils/transfer_limits.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

using T = WpApiServiceTesting;
using namespace std::chrono_literals;

namespace {

const QString kDelai = QStringLiteral("Délai dépassé.");

// The site transport with an idle limit short enough to be waited for.
class TransferLimitsTest : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        TransferLimits::setIdleForTesting(600ms);
    }
    // The limit is set through a static call and would outlive the fixture, so it is put back
    // before the next test runs.
    void TearDown() override {
        TransferLimits::restoreIdleForTesting();
        // Let the stand-in see the aborted connections close before it is torn down.
        spinFor(50);
        SiteTest::TearDown();
    }
    static QUrl uri(const QString &path) { return T::siteUri(path); }

    // What a coroutine ends with: its failure's message and kind, or nothing when it succeeded.
    template <typename Result> std::optional<AppError> failureOf(QCoro::Task<Result> task) {
        // Only an AppError becomes a value here. Another exception type passes through and fails
        // the test by itself.
        try {
            runSync(std::move(task));
            return std::nullopt;
        } catch (const AppError &error) {
            return error;
        }
    }
};

TEST_F(TransferLimitsTest, AQuietSiteFailsAfterTheIdleLimit) {
    SiteReply silent;
    silent.hang = true;
    // The body is 4000 characters long so that there is a middle to stop in. This reply has begun
    // to arrive, while the silent one sends nothing, and both must end with the same message.
    SiteReply stalled = SiteReply::json(QJsonObject{{"texte", QString(4000, QLatin1Char('x'))}});
    stalled.ending = SiteReply::Ending::StallMidBody;
    for (const auto &[name, reply] :
         {std::pair{"no answer", silent}, std::pair{"a body that stops", stalled}}) {
        SCOPED_TRACE(name);
        site->script("GET", "/lent", reply);
        site->script("POST", "/lent", reply);
        QElapsedTimer elapsed;
        elapsed.start();
        const std::optional<AppError> get = failureOf(T::getJson(uri("/lent")));
        ASSERT_TRUE(get.has_value());
        EXPECT_EQ(get->message(), kDelai);
        EXPECT_EQ(get->kind(), AppError::Kind::Transport);
        // The lower bound sits 50 ms under the 600 ms limit because a timer may fire slightly
        // early. The upper one leaves a loaded machine time while still catching a call that waits
        // much longer.
        EXPECT_GE(elapsed.elapsed(), 550);
        EXPECT_LT(elapsed.elapsed(), 3000);
        const std::optional<AppError> post = failureOf(T::postJson(uri("/lent"), {}));
        ASSERT_TRUE(post.has_value());
        EXPECT_EQ(post->message(), kDelai);
    }
}

TEST_F(TransferLimitsTest, ASlowReplyThatKeepsMovingCompletes) {
    // Eight pieces 150 ms apart: more than a second in all, never 600 ms without a byte (room for a
    // busy machine's late timer).
    SiteReply paced = SiteReply::json(QJsonObject{{"texte", QString(8000, QLatin1Char('x'))}});
    paced.paceMs = 150;
    site->script("GET", "/lent", paced);
    QElapsedTimer elapsed;
    elapsed.start();
    const QJsonValue value = runSync(T::getJson(uri("/lent")));
    // Eight pieces have seven gaps, 7 x 150 = 1050 ms, so the total passes 1000 ms. A limit of 600
    // ms on the whole transfer, rather than on silence, would make this call fail.
    EXPECT_GE(elapsed.elapsed(), 1000);
    EXPECT_EQ(value.toObject().value("texte").toString().size(), 8000);
}

TEST_F(TransferLimitsTest, AReplyCutAfterItsHeadersIsATransportFailure) {
    SiteReply cut = SiteReply::json(QJsonObject{{"texte", QString(4000, QLatin1Char('x'))}});
    cut.ending = SiteReply::Ending::CloseMidBody;
    site->script("GET", "/coupe", cut);
    // The connection closes instead of going quiet, so only the kind is fixed here. The message is
    // printed when the check fails.
    const std::optional<AppError> failure = failureOf(T::getJson(uri("/coupe")));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind(), AppError::Kind::Transport) << failure->message().toStdString();
}

TEST_F(TransferLimitsTest, AJsonReplyOverItsLimitFailsBeforeItIsDecoded) {
    // The stand-in takes a while to build and send 32 MiB on a loaded machine: no idle limit here.
    TransferLimits::setIdleForTesting(30s);
    // Two quotes and N - 1 letters make N + 1 bytes. The text is valid JSON, so the failure comes
    // from its size and not from parsing.
    const QByteArray overLimit =
        "\"" + QByteArray(TransferLimits::kMaxJsonReplyBytes - 1, 'x') + "\""; // one byte too many
    site->script("GET", "/gros", SiteReply::rawJson(overLimit));
    site->script("POST", "/gros", SiteReply::rawJson(overLimit));
    site->script("DELETE", "/gros", SiteReply::rawJson(overLimit));
    const QString tooLarge = QStringLiteral("Réponse du site trop volumineuse.");
    EXPECT_APP_ERROR(runSync(T::getJson(uri("/gros"))), tooLarge);
    EXPECT_APP_ERROR(runSync(T::postJson(uri("/gros"), {})), tooLarge);
    EXPECT_APP_ERROR(runSync(T::deleteJson(uri("/gros"))), tooLarge);

    // At the limit the reply is read.
    const QByteArray atLimit = "\"" + QByteArray(TransferLimits::kMaxJsonReplyBytes - 2, 'x') + "\"";
    site->script("GET", "/juste", SiteReply::rawJson(atLimit));
    // Here N - 2 letters and two quotes make exactly N bytes, and decoding strips the quotes
    // again.
    EXPECT_EQ(runSync(T::getJson(uri("/juste"))).toString().size(), TransferLimits::kMaxJsonReplyBytes - 2);
}

TEST_F(TransferLimitsTest, APageOrAFormsAnswerIsBoundedTooHoweverItArrives) {
    TransferLimits::setIdleForTesting(30s);
    const QByteArray overLimit(TransferLimits::kMaxReplyBytes + 1, 'x');
    SiteReply paced = SiteReply::html(overLimit);
    // Pieces 5 ms apart make the body cross the limit while it grows, whereas the page above is
    // handed over at once.
    paced.paceMs = 5;
    site->script("GET", "/page", SiteReply::html(overLimit)); // at once
    site->script("POST", "/formulaire", paced);
    const QString tooLarge = QStringLiteral("Réponse du site trop volumineuse.");
    EXPECT_APP_ERROR(runSync(T::fetchHtml(uri("/page"))), tooLarge);
    EXPECT_APP_ERROR(runSync(T::postForm(uri("/formulaire"), {{"a", "1"}})), tooLarge);
}

// The letter é is the two bytes C3 A9 in UTF-8 and the single byte E9 in ISO-8859-1. Without a
// charset the body is read as UTF-8, so C3 A9 still gives é but a lone E9 is malformed. The last
// case also has white space around an array root.
TEST_F(TransferLimitsTest, JsonIsReadFromTheBodyAsItsCharsetSays) {
    const struct {
        QByteArray body;
        QByteArray contentType;
        QString text;
    } cases[] = {
        {"{\"t\":\"caf\xc3\xa9\"}", "application/json; charset=UTF-8", QStringLiteral("café")},
        {"{\"t\":\"caf\xe9\"}", "application/json; charset=ISO-8859-1", QStringLiteral("café")},
        // A malformed byte reads as U+FFFD, as the body's text does.
        {"{\"t\":\"caf\xe9\"}", "application/json", QStringLiteral("caf\uFFFD")},
        {" \n [\"caf\xc3\xa9\"] ", "application/json", QStringLiteral("café")},
    };
    for (const auto &c : cases) {
        site->script("GET", "/texte", SiteReply::text(c.body, c.contentType));
        const QJsonValue value = runSync(T::getJson(uri("/texte")));
        const QString text =
            value.isArray() ? value.toArray().at(0).toString() : value.toObject().value("t").toString();
        EXPECT_EQ(text, c.text) << c.body.toStdString();
    }
}

} // namespace
