#include "routes_update.h"
#include "services/site_route_prefixes.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "site_media.h"
#include "support/test_support.h"
#include "utils/site_origin.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

// The stand-in site as the client and the demo meet it: everything it names stays on loopback (or on
// the local-development host, which the client rewrites to the origin), and every picture it names
// is there, in the format its name says.
namespace {

using namespace SiteRoutePrefix;

// Descends through objects and arrays down to the strings. A string may give its whole text, when
// that starts as an address, and also the addresses found in its markup. The set makes an address
// named by several replies count once.
void collectUrls(const QJsonValue &value, QSet<QString> &urls) {
    static const QRegularExpression inMarkup(QStringLiteral("(?:src|href|srcset)=[\"'](https?://[^\"' ]+)"));
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            collectUrls(it.value(), urls);
    } else if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            collectUrls(item, urls);
    } else if (value.isString()) {
        const QString text = value.toString().trimmed();
        if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://")))
            urls.insert(text);
        for (auto match = inMarkup.globalMatch(text); match.hasNext();)
            urls.insert(match.next().captured(1));
    }
}

// A value that is not an array gives an empty list, so the loops over its ids simply do not run.
QList<qint64> idsOf(const QJsonValue &list) {
    QList<qint64> ids;
    for (const QJsonValue &item : list.toArray())
        ids.append(Json::intOf(item.toObject().value(QStringLiteral("id"))));
    return ids;
}

// Compares the leading bytes with the signature of the format the suffix names. A path with none
// of the three suffixes tested here is held to the JPEG signature.
bool looksLikeImage(const QByteArray &bytes, const QString &path) {
    if (path.endsWith(QLatin1String(".png")))
        return bytes.startsWith("\x89PNG\r\n\x1a\n");
    if (path.endsWith(QLatin1String(".gif")))
        return bytes.startsWith("GIF8");
    // A WebP file is a RIFF container: four bytes of "RIFF", four of size, then "WEBP" at offset
    // 8.
    if (path.endsWith(QLatin1String(".webp")))
        return bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
    return bytes.startsWith("\xff\xd8\xff"); // JPEG
}

class StandInSiteTest : public SiteTest {
protected:
    // The walk below crosses the mobile, community, agenda, messenger and WordPress prefixes, so
    // this fixture asks for the whole set of routes.
    bool withAllRoutes() const override { return true; }

    // Runs the asynchronous request to its end, so the tests can read replies one after another as
    // plain values.
    QJsonValue get(const QString &path, const FormFields &query = {}) {
        return runSync(WpApiServiceTesting::getJson(WpApiServiceTesting::siteUri(path, query)));
    }
    /// Every reply the demo's screens read, signed in as camille.
    QSet<QString> urlsOfTheDemo() {
        // The session is opened in the site's own account store and its cookie set before the
        // first read, since the replies are to be those of a signed-in member.
        WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie,
                                       site->store<SiteAccounts>().openSession(1));
        QSet<QString> urls;
        // Collects the addresses and also hands back the reply, so the ids in a list can drive the
        // next requests.
        auto read = [&](const QString &path, const FormFields &query = {}) {
            const QJsonValue reply = get(path, query);
            collectUrls(reply, urls);
            return reply;
        };
        for (const QString &path :
             {kMobile + "/profile", kMobile + "/profile/public/1", kMobile + "/profile/public/2",
              kMobile + "/messages/threads", kMobile + "/branding", kCommunity + "/feed",
              kCommunity + "/notifications", kAgenda + "/events", kWp + "/categories",
              kMessenger + "/directory"})
            read(path);
        read(kMobile + "/messages/conversation", {{"with", "2"}});
        read(kMember + "/klipy/search", {{"q", ""}});
        // Here the list sits under "servers" in the reply, whereas the games and posts below
        // arrive as the array itself.
        for (const qint64 server : idsOf(read(kMessenger + "/servers").toObject().value("servers"))) {
            const QJsonObject detail =
                read(kMessenger + QStringLiteral("/servers/%1").arg(server)).toObject();
            read(kMessenger + QStringLiteral("/servers/%1/members").arg(server));
            for (const QJsonValue &channel : detail.value("channels").toArray()) {
                // Messages are read for text channels alone; a channel of another type is passed
                // over.
                if (channel.toObject().value("type").toString() == QLatin1String("text"))
                    read(kMessenger + QStringLiteral("/channels/%1/messages")
                                          .arg(Json::intOf(channel.toObject().value("id"))));
            }
        }
        for (const qint64 game : idsOf(read(kMobile + "/games"))) {
            read(kMobile + QStringLiteral("/games/%1").arg(game));
            read(kMobile + QStringLiteral("/games/%1/reader-reviews").arg(game));
        }
        for (const QString &type : {QStringLiteral("posts"), QStringLiteral("review")}) {
            // One request asks for up to 100 items and no further page is read, so items beyond
            // that would escape the walk.
            for (const qint64 post : idsOf(read(kWp + "/" + type, {{"_embed", "1"}, {"per_page", "100"}}))) {
                read(kWp + QStringLiteral("/%1/%2").arg(type).arg(post), {{"_embed", "1"}});
                read(kWp + "/comments", {{"post", QString::number(post)}, {"per_page", "100"}});
            }
        }
        return urls;
    }
};

TEST_F(StandInSiteTest, NamesNoAddressOutsideLoopback) {
    const QSet<QString> urls = urlsOfTheDemo();
    // Without a minimum, empty replies would leave nothing to check and the test would pass for
    // nothing.
    ASSERT_GT(urls.size(), 20);
    for (const QString &url : urls) {
        // The host comes without its port, so the comparison holds whichever port the site listens
        // on. An address that cannot be parsed has an empty host and fails the check.
        const QString host = QUrl(url).host();
        // Article bodies embed and link videos as WordPress writes them: the client never fetches
        // those (players are taken out, links open in the browser); thumbnails would be fetched.
        if (host == QLatin1String("www.youtube.com") || host == QLatin1String("youtu.be"))
            continue;
        EXPECT_TRUE(host == QLatin1String("127.0.0.1") || host == QLatin1String("zentrovia.local"))
            << url.toStdString();
    }
}

TEST_F(StandInSiteTest, ServesEveryPictureItNames) {
    // Matched against the path alone, so a query after the file name does not hide a picture.
    static const QRegularExpression picture(QStringLiteral("\\.(jpe?g|png|webp|gif)$"));
    int pictures = 0;
    for (const QString &named : urlsOfTheDemo()) {
        const QUrl url(SiteOrigin::remapMediaUrl(named));
        if (!picture.match(url.path()).hasMatch())
            continue;
        // Counted before the check for the missing picture, which is therefore part of the total.
        ++pictures;
        HttpRequest request;
        request.url = url;
        const HttpReply reply = runSync(SiteTransport::send(std::move(request)));
        if (url.path().contains(QLatin1String(kMissingImageMark))) {
            EXPECT_EQ(reply.status, 404) << named.toStdString(); // the long read's missing picture
            // A 404 reply holds no picture, so the status and signature checks below must not see
            // it.
            continue;
        }
        EXPECT_EQ(reply.status, 200) << named.toStdString();
        EXPECT_TRUE(looksLikeImage(reply.body, url.path())) << named.toStdString();
    }
    // Guards against a walk that finds too few pictures to prove anything.
    EXPECT_GT(pictures, 15);
}

TEST_F(StandInSiteTest, OffersAnUpdateOnlyWhenAsked) {
    const QString manifest = QStringLiteral("/wp-content/uploads/zentrovia-messenger/update.json");
    EXPECT_FALSE(Json::isTrue(get(kMobile + "/app-update").toObject().value("available")));
    // Sent through the transport itself because the status is what matters here, and get returns
    // the JSON alone.
    HttpRequest request;
    request.url = WpApiServiceTesting::siteUri(manifest);
    EXPECT_EQ(runSync(SiteTransport::send(std::move(request))).status, 404);

    // Changes the running site's state, so the manifest path that just answered 404 now gives a
    // version. The two checks above must therefore come first.
    site->store<UpdateSiteState>().offerUpdate();
    EXPECT_EQ(get(manifest).toObject().value("version").toString(), "1.1.0");
}

} // namespace
