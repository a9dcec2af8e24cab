#pragma once

#include "utils/json_utils.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <chrono>
#include <optional>
#include <utility>

/// Form fields in the order they leave.
using FormFields = QList<std::pair<QString, QString>>;
/// Raw header lines, several of one name allowed, in the order received or sent.
using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

/// One request of the site transport.
struct HttpRequest {
    enum class Redirects {
        None,       ///< a 3xx reply is the result
        SameOrigin, ///< redirects to the request's own origin are followed, others are the result
    };

    QByteArray method = "GET";
    QUrl url;
    HeaderList headers; ///< sent in this order after the client's own defaults
    QByteArray body;
    Redirects redirects = Redirects::None;
    /// Aborts the request when it has not finished by then (none: wait for ever).
    std::optional<std::chrono::steady_clock::time_point> deadline;
};

/// A reply read to its end.
struct HttpReply {
    int status = 0;
    HeaderList headers;
    QByteArray body;

    /// Every value of the headers of that name (compared without regard to case), in order.
    QList<QByteArray> headerValues(const QByteArray &name) const;
    /// The first value of that header, or an empty array.
    QByteArray header(const QByteArray &name) const;
};

/// The site's REST client. A handle without state of its own: every handle shares the process-wide
/// site origin, host override and cookie jar. One method per route of the site; every route goes
/// through the request helpers below, which decide status, decoding and error text in one place.
class WpApiService {
public:
    WpApiService() = default;

    // ---- shared state and static helpers -----------------------------------------------------

    /// The site origin without its trailing "/", fixed for the run.
    static QString origin();
    /// The host header sent in place of the origin's host, or nothing.
    static std::optional<QString> hostOverride();
    /// The WordPress REST root: origin + "/wp-json/wp/v2".
    QString baseUrl() const;
    /// True when the jar holds a WordPress login cookie. Reads the jar as it is; does not load it.
    static bool hasWpSession();
    /// Request headers for a network image of the site: {host: override} when one is set.
    static QMap<QString, QString> imageHeaders();
    /// Trims a media URL and rewrites the local-development origin to the configured origin.
    static QString remapMediaUrl(const QString &url);
    /// Trims a site URL for the web view; nothing else changes.
    static QString remapSiteUrlForWebView(const QString &url);
    /// Lenient integer: integers as they are, other numbers truncated, trimmed numeric text parsed
    /// (decimal or 0x hexadecimal), anything else 0.
    static qint64 jsonInt(const QJsonValue &value);

    /// Decodes a reply body: Latin-1 when the content type's charset says iso-8859-1 or latin1, else
    /// UTF-8 with every malformed sequence replaced by U+FFFD.
    static QString readBody(const QByteArray &body, const QByteArray &contentType);
    static QString readBody(const HttpReply &reply);
    /// Percent-encodes form fields as a URI query (a field with an empty value leaves as its bare name).
    static QByteArray encodeForm(const FormFields &fields);

    // ---- routes: login, OAuth and logout ------------------------------------------------------
    // ---- routes: member, profile, private messages and application --------------------------
    // ---- routes: messenger servers, channels, members, directory, invites, presence ----------
    // ---- routes: channel messages, uploads and GIFs -------------------------------------------
    // ---- routes: voice and calls --------------------------------------------------------------
    // ---- routes: community --------------------------------------------------------------------
    // ---- routes: news, reviews, comments, agenda and games ------------------------------------
    // ---- routes: self-update ------------------------------------------------------------------

private:
    friend struct WpApiServiceTesting;

    // The cookie jar: names in the order they were first added.
    static QList<std::pair<QString, QString>> &cookieJar();
    static void setCookie(const QString &name, const QString &value);
    static std::optional<QByteArray> cookieHeader();
    /// Loads the stored jar once; concurrent first callers share one load. A storage failure is
    /// thrown to the caller and the next call tries again.
    static QCoro::Task<> ensureCookiesLoaded();
    /// Stores the name=value pair of every Set-Cookie line of a reply into the jar.
    static void saveCookiesFromResponse(const HttpReply &reply);
    /// Writes the jar to protected storage, or removes the stored jar when the jar is empty.
    static QCoro::Task<> persistCookies();
    /// Empties the jar (logout).
    static void clearCookies();

    /// `host` (override) and, when asked and the jar is not empty, `cookie`, in that order.
    static HeaderList siteHeaders(bool withCookie = true);
    /// Sends one request on a client of its own and reads the reply to its end. Transport failures
    /// throw AppError of kind Transport.
    static QCoro::Task<HttpReply> send(HttpRequest request);

    // The five request helpers. Each awaits the jar's load, sends `host` and `cookie`, and closes
    // its client before the result or failure reaches the caller.
    static QCoro::Task<QJsonValue> getJson(QUrl uri);
    static QCoro::Task<QJsonObject> postJson(QUrl uri, OrderedJsonObject body);
    static QCoro::Task<int> postForm(QUrl uri, FormFields fields);
    static QCoro::Task<QJsonObject> deleteJson(QUrl uri);
    static QCoro::Task<QString> fetchHtml(QUrl uri);

    /// The origin followed by a path and an optional query.
    static QUrl siteUri(const QString &path, const FormFields &query = {});
};
