#include "platform/qt/site_image_network.h"
#include "services/branding_logo.h"
#include "services/site_route_prefixes.h"
#include "services/wp_api_service_testing.h"
#include "site_media.h"
#include "support/test_support.h"
#include "ui_support/qml_view.h"
#include "utils/transfer_limits.h"
#include "widgets/app_navigator.h"

#include <QCoroNetworkReply>
#include <QImage>
#include <QNetworkReply>
#include <QQuickItem>
#include <gtest/gtest.h>

namespace {

const QString kBrandingPath = SiteRoutePrefix::kMobile + QStringLiteral("/branding");

class BrandingLogoTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }
    void SetUp() override {
        SiteTest::SetUp();
        // BrandingLogo is one instance for the whole process. Without the reset, a result settled
        // in one test would leave the next one with nothing to request, and its counts would be
        // wrong.
        BrandingLogo::resetForTesting();
    }
    int brandingRequests() const { return int(site->requestsTo(kBrandingPath).size()); }
};

TEST_F(BrandingLogoTest, OneRequestPerRunEvenAfterAFailure) {
    // The only answer is a failure: the logo must still count as settled, with an empty url, and
    // must not be asked for again.
    site->script("GET", kBrandingPath, SiteReply::wpError(500, "boom", "Erreur interne"));
    BrandingLogo &logo = BrandingLogo::instance();
    logo.ensureRequested();
    // The second call comes while the first request is still under way and must join it.
    logo.ensureRequested();
    ASSERT_TRUE(QmlView::waitFor([&] { return logo.settled(); }));
    EXPECT_EQ(logo.url(), QString());

    // Every page header that opens afterwards shares the settled result.
    QmlView view(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"));
    ASSERT_NE(view.root(), nullptr);
    for (const QString &page : {QStringLiteral("HomeScreen"), QStringLiteral("GamesScreen")}) {
        AppNavigator::instance().push(AppNavigator::page("News", page));
        ASSERT_TRUE(QmlView::waitFor([&] { return view.find(page) != nullptr; }));
    }
    // A request that must not happen gives nothing to wait for, so the test leaves a late one 200
    // ms to reach the site before it counts.
    spinFor(200);
    EXPECT_EQ(brandingRequests(), 1);
    // Two pages were pushed, so two pops bring the shared navigator back to depth 1 for the next
    // test.
    AppNavigator::instance().pop();
    AppNavigator::instance().pop();
    QmlView::waitFor([&] { return AppNavigator::instance().depth() == 1; });
}

TEST_F(BrandingLogoTest, TheFirstLogoTitleStartsTheRequestAndLaterOnesShareIt) {
    site->script(
        "GET", kBrandingPath,
        SiteReply::json(QJsonObject{{"logo_url", "http://zentrovia.local/wp-content/uploads/logo.png"}}));
    QmlView view(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"));
    ASSERT_NE(view.root(), nullptr);
    // The hub's private messages have a logo title only as a page of their own.
    ASSERT_TRUE(QmlView::waitFor([&] { return view.find("PrivateMessagesScreen") != nullptr; }));
    // Time for a wrong early request to show up; the count of 0 below would otherwise prove
    // little.
    spinFor(100);
    EXPECT_EQ(brandingRequests(), 0) << "the shell and the hub show no logo title";
    AppNavigator::instance().push(AppNavigator::page("News", "HomeScreen"));
    ASSERT_TRUE(QmlView::waitFor([&] { return BrandingLogo::instance().settled(); }));
    // The answer names zentrovia.local, but the url points at the configured site: the origin is
    // replaced and the path kept.
    EXPECT_EQ(BrandingLogo::instance().url(), site->origin() + "/wp-content/uploads/logo.png");
    AppNavigator::instance().push(AppNavigator::page("News", "GamesScreen"));
    ASSERT_TRUE(QmlView::waitFor([&] { return view.find("GamesScreen") != nullptr; }));
    spinFor(100);
    EXPECT_EQ(brandingRequests(), 1);
    AppNavigator::instance().pop();
    AppNavigator::instance().pop();
    QmlView::waitFor([&] { return AppNavigator::instance().depth() == 1; });
}

class SiteImagesTest : public SiteTest {
protected:
    QByteArray fetch(SiteImageNetworkAccessManager &network, const QString &url) {
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
        QmlView::waitFor([&] { return reply->isFinished(); });
        return reply->readAll();
    }
};

TEST_F(SiteImagesTest, TheHostOverrideGoesOnlyToTheSiteAndNoCookieToAnyHost) {
    WpApiServiceTesting::setSettings(site->origin(), QStringLiteral("www.zentrovia.fr"));
    WpApiServiceTesting::setCookie(QStringLiteral("wordpress_logged_in_zvrstandin"),
                                   QStringLiteral("secret"));
    SiteReply withCookie = SiteReply::text("png");
    // The first answer tries to plant a cookie. The second fetch of the same address shows whether
    // the manager kept it and sends it back.
    withCookie.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", "tracker=1; Path=/"));
    site->script("GET", "/wp-content/uploads/logo.png", withCookie);

    SiteImageNetworkAccessManager network;
    fetch(network, site->origin() + "/wp-content/uploads/logo.png");
    fetch(network, site->origin() + "/wp-content/uploads/logo.png");
    // The same server and port under another host name: the request lands in the same log, yet it
    // is not addressed to the site.
    const QString otherHost =
        QStringLiteral("http://localhost:%1/wp-content/uploads/logo.png").arg(site->port());
    fetch(network, otherHost);

    const auto requests = site->requestsTo("/wp-content/uploads/logo.png");
    // Fatal on purpose: the lines below index three entries.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].header("host"), QByteArray("www.zentrovia.fr"));
    EXPECT_EQ(requests[1].header("host"), QByteArray("www.zentrovia.fr"));
    EXPECT_EQ(requests[2].header("host"), QStringLiteral("localhost:%1").arg(site->port()).toUtf8());
    // Covers both cookies, the login one set in the service and the one planted by the first
    // answer, on each of the three requests.
    for (const auto &request : requests)
        EXPECT_TRUE(request.headerValues("cookie").isEmpty()) << request.header("cookie").toStdString();
}

TEST_F(SiteImagesTest, AnotherPortOrSchemeOfTheSitesHostIsNotTheSite) {
    StandInSite otherPort;
    ASSERT_TRUE(otherPort.listen());
    otherPort.route("GET", "/avatar.png", [](const SiteRequest &) { return SiteReply::text("png"); });
    site->script("GET", "/avatar.png", SiteReply::text("png"));
    SiteImageNetworkAccessManager network;

    WpApiServiceTesting::setSettings(site->origin(), QStringLiteral("www.zentrovia.fr"));
    fetch(network, otherPort.origin() + "/avatar.png");
    // The site configured as https on this host and port: the plain http image is another origin.
    WpApiServiceTesting::setSettings(QStringLiteral("https://127.0.0.1:%1").arg(site->port()),
                                     QStringLiteral("www.zentrovia.fr"));
    // Host and port now match the settings and only the scheme differs, which must be enough to
    // leave the Host header alone.
    fetch(network, site->origin() + "/avatar.png");
    // Restored before the assertions: a failing ASSERT leaves the test at once and would skip a
    // restore placed after it.
    WpApiServiceTesting::restoreSettings();

    ASSERT_EQ(otherPort.requestsTo("/avatar.png").size(), 1);
    // The authority is host and port together, which is what the Host header holds when nothing
    // overrides it.
    EXPECT_EQ(otherPort.requestsTo("/avatar.png")[0].header("host"),
              QUrl(otherPort.origin()).authority().toUtf8());
    ASSERT_EQ(site->requestsTo("/avatar.png").size(), 1);
    EXPECT_EQ(site->requestsTo("/avatar.png")[0].header("host"), QUrl(site->origin()).authority().toUtf8());
}

TEST_F(SiteImagesTest, ARedirectAwayFromTheSiteCarriesNeitherCookieNorHostOverride) {
    StandInSite elsewhere;
    ASSERT_TRUE(elsewhere.listen());
    // Answers any method and path, so whatever the redirect leads to is recorded here.
    elsewhere.route("*", ".*", [](const SiteRequest &) { return SiteReply::text("png"); });
    WpApiServiceTesting::setSettings(site->origin(), QStringLiteral("www.zentrovia.fr"));
    WpApiServiceTesting::setCookie(QStringLiteral("wordpress_logged_in_zvrstandin"),
                                   QStringLiteral("secret"));
    site->script("GET", "/logo.png",
                 SiteReply::empty(302).withHeader("Location", (elsewhere.origin() + "/logo.png").toUtf8()));
    SiteImageNetworkAccessManager network;
    fetch(network, site->origin() + "/logo.png");
    WpApiServiceTesting::restoreSettings();

    ASSERT_EQ(site->requestsTo("/logo.png").size(), 1);
    // The first hop does go to the site and so keeps the override; only the hop after it must lose
    // it.
    EXPECT_EQ(site->requestsTo("/logo.png")[0].header("host"), QByteArray("www.zentrovia.fr"));
    // Whether the redirect is followed is left open; each request that did arrive here is checked.
    for (const SiteRequest &request : elsewhere.requests()) {
        EXPECT_EQ(request.header("host"), QUrl(elsewhere.origin()).authority().toUtf8());
        EXPECT_TRUE(request.headerValues("cookie").isEmpty()) << request.header("cookie").toStdString();
    }
}

TEST_F(SiteImagesTest, AnImageThatNeverComesEndsAfterTheIdleLimit) {
    // Shortened so that the test ends soon: the wait below allows 3000 ms, ten times this limit.
    TransferLimits::setIdleForTesting(std::chrono::milliseconds(300));
    SiteReply hang;
    hang.hang = true;
    site->script("GET", "/lent.png", hang);
    SiteImageNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(site->origin() + "/lent.png"))));
    EXPECT_TRUE(QmlView::waitFor([&] { return reply->isFinished(); }, 3000));
    // Being finished is not enough: without an error, the reply would pass for a picture that
    // arrived empty.
    EXPECT_NE(reply->error(), QNetworkReply::NoError);
    TransferLimits::restoreIdleForTesting();
    // Deleted before the short spin, so that events left over from it are handled while the
    // manager and the site still exist.
    reply.reset();
    spinFor(50);
}

TEST_F(SiteImagesTest, NoPictureIsReadPastItsBoundHoweverItsBodyArrives) {
    // The stand-in takes a while to build and send 16 MiB on a loaded machine.
    TransferLimits::setIdleForTesting(std::chrono::seconds(30));
    // One byte over the bound and exactly at it: together the two bodies show that the bound
    // itself is still allowed.
    const QByteArray over(TransferLimits::kMaxImageBytes + 1, 'x');
    const QByteArray atBound(TransferLimits::kMaxImageBytes, 'x');
    SiteReply paced = SiteReply::text(over, "image/png");
    paced.paceMs = 5;
    // The last field is the number of bytes a reader may get. A body that is too long gives 0, not
    // a part cut off at the bound.
    const struct {
        const char *name;
        SiteReply reply;
        qsizetype readable;
    } cases[] = {
        {"at once", SiteReply::text(over, "image/png"), 0},
        {"in pieces", paced, 0},
        {"at the bound", SiteReply::text(atBound, "image/png"), atBound.size()},
    };
    SiteImageNetworkAccessManager network;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        site->script("GET", "/grand.png", c.reply);
        std::unique_ptr<QNetworkReply> reply(
            network.get(QNetworkRequest(QUrl(site->origin() + "/grand.png"))));
        // A view reads the picture when its reply finishes, as Qt Quick's image reader does.
        qsizetype read = -1;
        // The count starts at -1, so that an empty read, which gives 0, also ends the wait below.
        // With the reply as context object, the connection goes away with it.
        QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(),
                         [&read, r = reply.get()] { read = r->readAll().size(); });
        ASSERT_TRUE(QmlView::waitFor([&] { return read >= 0; }, 30000));
        EXPECT_EQ(read, c.readable);
    }
    TransferLimits::restoreIdleForTesting();
    spinFor(50);
}

TEST_F(SiteImagesTest, WithoutAnOverrideImagesGoOutUnchanged) {
    site->script("GET", "/avatar.png", SiteReply::text("png"));
    SiteImageNetworkAccessManager network;
    fetch(network, site->origin() + "/avatar.png");
    const auto requests = site->requestsTo("/avatar.png");
    ASSERT_EQ(requests.size(), 1);
    // No override is set here, so the header must be the site's own host and port.
    EXPECT_EQ(requests[0].header("host"), QUrl(site->origin()).authority().toUtf8());
}

// The round avatar draws the site's picture once it arrives, whenever that is, and its letter until
// then.
TEST_F(SiteImagesTest, AnAvatarShowsItsPictureOnceItArrives) {
    const QString path = QStringLiteral("/wp-content/uploads/avatars/lent.jpg");
    // The delay lets the picture arrive well after its address is set, so the avatar has to redraw
    // by itself.
    site->script("GET", path, SiteReply::text(siteMediaImage(path), "image/jpeg").withDelay(300));
    QmlView view(QStringLiteral("qrc:/Zentrovia/Widgets/AvatarCircle.qml"), QSize(64, 64));
    ASSERT_NE(view.root(), nullptr);
    view.root()->setProperty("size", 64);
    view.root()->setProperty("name", QStringLiteral("Camille"));
    // The tests below look at pixel (32, 32), the middle of the 64 × 64 window, which has this
    // colour as long as the letter is shown.
    const QRgb letterOrange = qRgb(0xFC, 0x5F, 0x20);
    ASSERT_TRUE(QmlView::waitFor([&] { return view.window->grabWindow().pixel(32, 32) == letterOrange; }));
    view.root()->setProperty("source", site->origin() + path);
    ASSERT_TRUE(QmlView::waitFor([&] { return view.window->grabWindow().pixel(32, 32) != letterOrange; }));
    const QImage shown = view.window->grabWindow();
    // A changed pixel could also be an empty black surface, so black is ruled out separately.
    EXPECT_NE(shown.pixel(32, 32), qRgb(0, 0, 0)) << "the picture was not drawn";
    EXPECT_NE(shown.pixel(1, 1), shown.pixel(32, 32)) << "the corner lies outside the round picture";
}

} // namespace
