#pragma once

#include "utils/transfer_limits.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class QHttpMultiPart;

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
    /// Aborts the request when it has not finished by then (none: only the idle limit applies).
    std::optional<std::chrono::steady_clock::time_point> deadline;
    /// A reply body beyond this many bytes fails before it is read on. Every request has one: a page
    /// or a form's answer is read into memory like a JSON body.
    std::optional<qint64> maxBodyBytes = TransferLimits::kMaxReplyBytes;
    /// A multipart body sent in place of `body`, its parts read as the socket takes them (a file part
    /// from disk); its content type comes with it.
    std::shared_ptr<QHttpMultiPart> multipart;
};

/// A reply read to its end.
struct HttpReply {
    int status = 0;
    HeaderList headers;
    QByteArray body;
    /// The address that answered (the request's, or the last redirect's that was followed).
    QUrl url;

    /// Every value of the headers of that name (compared without regard to case), in order.
    QList<QByteArray> headerValues(const QByteArray &name) const;
    /// The first value of that header, or an empty array.
    QByteArray header(const QByteArray &name) const;
};

/// The road to the site under the REST client: requests on one HTTP client per thread (its
/// connections kept open and reused), and the
/// process-wide cookie jar that carries the member's WordPress login cookies. Only the sign-in code
/// of the REST client changes the jar; everyone may read whether it holds a login.
class SiteTransport {
public:
    /// Sends one request on the thread's client and reads the reply to its end. Transport failures
    /// throw AppError of kind Transport: no connection, a reply cut on its way, and a transfer that
    /// went quiet for TransferLimits::idle() ("Délai dépassé."). A body over `maxBodyBytes` throws
    /// TransferLimits::tooLargeMessage(). Build the request as a named local and move it in: GCC 12
    /// destroys a braced temporary argument of a coroutine twice when it stands inside co_await.
    static QCoro::Task<HttpReply> send(HttpRequest request);

    /// Decodes a reply body: Latin-1 when the content type's charset says iso-8859-1 or latin1, else
    /// UTF-8 with every malformed sequence replaced by U+FFFD.
    static QString readBody(const QByteArray &body, const QByteArray &contentType);
    static QString readBody(const HttpReply &reply);
    /// The body as UTF-8 for the JSON reader, as readBody would give it: the body itself, uncopied,
    /// when it is valid UTF-8 and not Latin-1 by its charset.
    static QByteArray jsonBytes(const HttpReply &reply);
    /// Whether readBody would give a blank text, without decoding a body that is plainly not blank.
    static bool isBlankBody(const HttpReply &reply);
    /// Percent-encodes form fields as a URI query (a field with an empty value leaves as its bare name).
    static QByteArray encodeForm(const FormFields &fields);

    /// `host` (override) and, when asked and the jar is not empty, `cookie`, in that order.
    static HeaderList siteHeaders(bool withCookie = true);
    /// Loads the stored jar once; concurrent first callers share one load. A storage failure is
    /// thrown to the caller and the next call tries again.
    static QCoro::Task<> ensureCookiesLoaded();
    /// True when the jar holds a WordPress login cookie. Reads the jar as it is; does not load it.
    static bool hasWpSession();
    /// The failure of a request that did not reach the site (no connection, a cut reply).
    static QString unreachableText();

protected:
    friend struct WpApiServiceTesting;

    // The cookie jar: names in the order they were first added.
    static QList<std::pair<QString, QString>> &cookieJar();
    static void setCookie(const QString &name, const QString &value);
    static void removeCookie(const QString &name);
    static std::optional<QByteArray> cookieHeader();
    /// Stores the name=value pair of every Set-Cookie line of a reply into the jar; a line that
    /// expires its cookie (Max-Age 0 or less, a past Expires) removes that cookie instead.
    static void saveCookiesFromResponse(const HttpReply &reply);
    /// Writes the jar to protected storage, or removes the stored jar when the jar is empty.
    static QCoro::Task<> persistCookies();
    /// Empties the jar (logout).
    static void clearCookies();
};
