#include "platform/qt/site_image_network.h"
#include "services/site_route_prefixes.h"
#include "services/wp_api_service_testing.h"
#include "support/test_support.h"
#include "ui_support/qml_view.h"
#include "widgets/app_navigator.h"
#include "widgets/branding_logo.h"

#include <QCoroNetworkReply>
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
        BrandingLogo::resetForTesting();
    }
    int brandingRequests() const { return int(site->requestsTo(kBrandingPath).size()); }
};

TEST_F(BrandingLogoTest, OneRequestPerRunEvenAfterAFailure) {
    site->script("GET", kBrandingPath, SiteReply::wpError(500, "boom", "Erreur interne"));
    BrandingLogo &logo = BrandingLogo::instance();
    logo.ensureRequested();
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
    spinFor(200);
    EXPECT_EQ(brandingRequests(), 1);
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
    EXPECT_EQ(brandingRequests(), 0) << "the shell alone shows no logo title";
    AppNavigator::instance().push(AppNavigator::page("News", "HomeScreen"));
    ASSERT_TRUE(QmlView::waitFor([&] { return BrandingLogo::instance().settled(); }));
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
    withCookie.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", "tracker=1; Path=/"));
    site->script("GET", "/wp-content/uploads/logo.png", withCookie);

    SiteImageNetworkAccessManager network;
    fetch(network, site->origin() + "/wp-content/uploads/logo.png");
    fetch(network, site->origin() + "/wp-content/uploads/logo.png");
    const QString otherHost =
        QStringLiteral("http://localhost:%1/wp-content/uploads/logo.png").arg(site->port());
    fetch(network, otherHost);

    const auto requests = site->requestsTo("/wp-content/uploads/logo.png");
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].header("host"), QByteArray("www.zentrovia.fr"));
    EXPECT_EQ(requests[1].header("host"), QByteArray("www.zentrovia.fr"));
    EXPECT_EQ(requests[2].header("host"), QStringLiteral("localhost:%1").arg(site->port()).toUtf8());
    for (const auto &request : requests)
        EXPECT_TRUE(request.headerValues("cookie").isEmpty()) << request.header("cookie").toStdString();
}

TEST_F(SiteImagesTest, WithoutAnOverrideImagesGoOutUnchanged) {
    site->script("GET", "/avatar.png", SiteReply::text("png"));
    SiteImageNetworkAccessManager network;
    fetch(network, site->origin() + "/avatar.png");
    const auto requests = site->requestsTo("/avatar.png");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].header("host"), QUrl(site->origin()).authority().toUtf8());
}

} // namespace
