#include "services/site_transport.h"

#include "platform/preferences.h"
#include "platform/secure_store.h"
#include "services/site_reach.h"
#include "services/wp_api_service_testing.h"
#include "utils/app_error.h"
#include "utils/json_utils.h"
#include "utils/set_cookie.h"
#include "utils/shared_operation.h"
#include "utils/site_origin.h"
#include "utils/transfer_limits.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUtf8StringView>
#include <algorithm>
#include <memory>

namespace {

const QString kCookieStoreKey = QStringLiteral("zvr_wp_cookie_map_v1");
constexpr int kMaxRedirects = 20;

struct JarState {
    QList<std::pair<QString, QString>> entries;
    bool loaded = false;
    std::shared_ptr<SharedOperation> pendingLoad;
};

JarState &jarState() {
    static JarState state;
    return state;
}

// The client's own cookie store would replace our hand-set Cookie header and keep what ordinary
// replies set; the jar of this service is the only one.
class NoCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

// The tests' log of the requests sent (WpApiServiceTesting::recordRequests); none in the application.
QList<WpApiServiceTesting::SentRequest> *&requestLog() {
    static QList<WpApiServiceTesting::SentRequest> *log = nullptr;
    return log;
}

// One client per thread for the life of that thread (the application's, for the window's thread),
// so that requests reuse its open connections: one TCP and TLS handshake per host instead of one per
// request, and no new network thread each time.
thread_local QPointer<QNetworkAccessManager> t_client;

void deleteApplicationClient() {
    delete t_client.data();
}

QNetworkAccessManager &threadClient() {
    QPointer<QNetworkAccessManager> &client = t_client;
    if (!client) {
        QThread *const thread = QThread::currentThread();
        QCoreApplication *const app = QCoreApplication::instance();
        const bool applicationThread = app && app->thread() == thread;
        client = new QNetworkAccessManager(applicationThread ? app : nullptr);
        client->setCookieJar(new NoCookieJar(client));
        client->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        if (applicationThread) {
            // Gone while the application still is: its network thread closes its TLS connections as
            // it ends, and Qt's TLS layer then connects to the application (a null one among the
            // application's children, which go after it).
            qAddPostRoutine(deleteApplicationClient);
        } else {
            // Deferred deletions still run once a thread's loop has stopped.
            QObject::connect(thread, &QThread::finished, client, &QObject::deleteLater);
        }
    }
    return *client;
}

bool sameOrigin(const QUrl &a, const QUrl &b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// Whether a content type's charset names Latin-1 (iso-8859-1 or latin1); every other body is UTF-8.
bool isLatin1(const QByteArray &contentType) {
    QByteArray charset;
    for (const QByteArray &param : contentType.split(';')) {
        const QByteArray trimmed = param.trimmed();
        if (trimmed.toLower().startsWith("charset=")) {
            charset = trimmed.mid(8).trimmed().toLower();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    return charset.contains("iso-8859-1") || charset.contains("latin1");
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isUnreservedFormByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '!' || c == '~' || c == '*' || c == '\'' || c == '(' || c == ')';
}

QByteArray encodeFormComponent(const QString &text) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (isUnreservedFormByte(c)) {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

// Reads the stored jar (moving a jar left in the preferences into protected storage) and merges it
// under whatever a sign-in put into the jar while an earlier load was failing.
QCoro::Task<> loadStoredJar() {
    std::optional<QString> stored = co_await SecureStore::instance().read(kCookieStoreKey);
    if (!stored) {
        const std::optional<QString> legacy = Preferences::instance().string(kCookieStoreKey);
        if (legacy && !legacy->trimmed().isEmpty()) {
            stored = legacy;
            try {
                co_await SecureStore::instance().write(kCookieStoreKey, *legacy);
                Preferences::instance().remove(kCookieStoreKey);
            } catch (const SecureStoreFailure &keyring) {
                // The preference is the jar's only copy: it stays until the keyring takes it.
                SiteReach::noteKeyringProblem(SecureStoreFailure::cause(keyring.reason()));
            }
        }
    }
    if (!stored || stored->trimmed().isEmpty())
        co_return;
    const auto members = Json::decodeObjectInOrder(stored->toUtf8());
    if (!members)
        co_return;
    QList<std::pair<QString, QString>> loaded;
    for (const auto &[name, value] : *members)
        loaded.append({name, Json::textOf(value)});
    for (const auto &[name, value] : jarState().entries) {
        auto it = std::find_if(loaded.begin(), loaded.end(), [&](const auto &e) { return e.first == name; });
        if (it != loaded.end())
            it->second = value;
        else
            loaded.append({name, value});
    }
    jarState().entries = std::move(loaded);
}

} // namespace

// ---- HttpReply ---------------------------------------------------------------------------------

QList<QByteArray> HttpReply::headerValues(const QByteArray &name) const {
    QList<QByteArray> values;
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            values.append(value);
    }
    return values;
}

QByteArray HttpReply::header(const QByteArray &name) const {
    const QList<QByteArray> values = headerValues(name);
    return values.isEmpty() ? QByteArray() : values.first();
}

QString SiteTransport::unreachableText() {
    return QStringLiteral("Le site est injoignable. Vérifiez votre connexion et réessayez.");
}

bool SiteTransport::hasWpSession() {
    for (const auto &entry : jarState().entries) {
        if (entry.first == QLatin1String("wordpress_logged_in") ||
            entry.first.startsWith(QLatin1String("wordpress_logged_in_")))
            return true;
    }
    return false;
}

QString SiteTransport::readBody(const QByteArray &body, const QByteArray &contentType) {
    if (isLatin1(contentType))
        return QString::fromLatin1(body);
    return QString::fromUtf8(body);
}

QString SiteTransport::readBody(const HttpReply &reply) {
    return readBody(reply.body, reply.header("content-type"));
}

QByteArray SiteTransport::jsonBytes(const HttpReply &reply) {
    // A reply of many megabytes is read once: no round trip through UTF-16 when nothing changes.
    if (!isLatin1(reply.header("content-type")) && QUtf8StringView(reply.body).isValidUtf8())
        return reply.body;
    return readBody(reply).toUtf8();
}

bool SiteTransport::isBlankBody(const HttpReply &reply) {
    for (const char c : reply.body) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
            continue;
        // A visible ASCII character settles it; a multi-byte one may be a Unicode blank.
        if (static_cast<unsigned char>(c) < 0x80)
            return false;
        return readBody(reply).trimmed().isEmpty();
    }
    return true;
}

QByteArray SiteTransport::encodeForm(const FormFields &fields) {
    QByteArray out;
    for (const auto &[name, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        out += encodeFormComponent(name);
        if (!value.isEmpty()) {
            out += '=';
            out += encodeFormComponent(value);
        }
    }
    return out;
}

// ---- cookie jar --------------------------------------------------------------------------------

QList<std::pair<QString, QString>> &SiteTransport::cookieJar() {
    return jarState().entries;
}

void SiteTransport::setCookie(const QString &name, const QString &value) {
    for (auto &entry : jarState().entries) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    jarState().entries.append({name, value});
}

void SiteTransport::removeCookie(const QString &name) {
    jarState().entries.removeIf([&](const auto &entry) { return entry.first == name; });
}

std::optional<QByteArray> SiteTransport::cookieHeader() {
    if (jarState().entries.isEmpty())
        return std::nullopt;
    QByteArray header;
    for (const auto &[name, value] : jarState().entries) {
        if (!header.isEmpty())
            header += "; ";
        header += name.toUtf8() + '=' + value.toUtf8();
    }
    return header;
}

QCoro::Task<> SiteTransport::ensureCookiesLoaded() {
    JarState &state = jarState();
    if (state.loaded)
        co_return;
    if (state.pendingLoad) {
        auto pending = state.pendingLoad;
        co_await pending->wait();
        co_return;
    }
    auto pending = SharedOperation::create();
    state.pendingLoad = pending;
    std::exception_ptr failure;
    try {
        SiteReach::noteKeyringProblem(QString());
        co_await loadStoredJar();
    } catch (const SecureStoreFailure &keyring) {
        // The public pages do not need the keyring, and a member may still sign in for this run; it
        // is not asked again (a prompt at every request would be worse than signing in again).
        SiteReach::noteKeyringProblem(SecureStoreFailure::cause(keyring.reason()));
    } catch (...) {
        failure = std::current_exception();
    }
    state.loaded = !failure;
    state.pendingLoad.reset();
    pending->finish(failure);
    if (failure)
        std::rethrow_exception(failure);
}

void SiteTransport::saveCookiesFromResponse(const HttpReply &reply) {
    for (const QByteArray &line : reply.headerValues("set-cookie")) {
        const std::optional<SetCookieLine> cookie = SetCookieLine::parse(line);
        if (!cookie)
            continue;
        // A line that expires the cookie is how the site signs a member out or clears a failed
        // attempt: the cookie goes, rather than living on with the clearing value.
        if (cookie->expired)
            removeCookie(cookie->name);
        else
            setCookie(cookie->name, cookie->value);
    }
}

QCoro::Task<> SiteTransport::persistCookies() {
    try {
        if (jarState().entries.isEmpty()) {
            co_await SecureStore::instance().remove(kCookieStoreKey);
        } else {
            OrderedJsonObject stored;
            for (const auto &[name, value] : jarState().entries)
                stored.insert(name, QJsonValue(value));
            co_await SecureStore::instance().write(kCookieStoreKey, QString::fromUtf8(stored.toJson()));
        }
    } catch (const SecureStoreFailure &keyring) {
        SiteReach::noteKeyringProblem(SecureStoreFailure::cause(keyring.reason()));
        throw;
    }
    SiteReach::noteKeyringProblem(QString());
}

void SiteTransport::clearCookies() {
    jarState().entries.clear();
}

// ---- transport ---------------------------------------------------------------------------------

HeaderList SiteTransport::siteHeaders(bool withCookie) {
    HeaderList headers;
    if (const auto host = SiteOrigin::hostOverride())
        headers.append({"host", host->toUtf8()});
    if (withCookie) {
        if (const auto cookie = cookieHeader())
            headers.append({"cookie", *cookie});
    }
    return headers;
}

QCoro::Task<HttpReply> SiteTransport::send(HttpRequest request) {
    for (int hop = 0;; ++hop) {
        QNetworkAccessManager &client = threadClient();
        QList<WpApiServiceTesting::SentRequest> *const log = requestLog();
        const qsizetype logged = log ? log->size() : -1;
        if (log)
            log->append({request.method, request.url, std::chrono::steady_clock::now(), {}});

        QNetworkRequest qrequest(request.url);
        qrequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                              QNetworkRequest::ManualRedirectPolicy);
        qrequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        qrequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        for (const auto &[name, value] : request.headers)
            qrequest.setRawHeader(name, value);

        std::unique_ptr<QNetworkReply> reply(
            request.multipart ? client.sendCustomRequest(qrequest, request.method, request.multipart.get())
                              : client.sendCustomRequest(qrequest, request.method, request.body));
        QNetworkReply *const pending = reply.get();

        // No byte either way for the idle limit ends the request: a site that takes the connection
        // and never answers must not hold the window behind a spinner for ever. Qt's own transfer
        // time-out would not do: it does not count the bytes of an upload.
        bool idle = false;
        QTimer idleTimer;
        idleTimer.setSingleShot(true);
        idleTimer.setInterval(TransferLimits::idle());
        QObject::connect(&idleTimer, &QTimer::timeout, pending, [&idle, pending] {
            idle = true;
            pending->abort();
        });
        const auto moved = [&idleTimer] { idleTimer.start(); };
        QObject::connect(pending, &QNetworkReply::uploadProgress, &idleTimer, moved);
        QObject::connect(pending, &QNetworkReply::downloadProgress, &idleTimer, moved);
        QObject::connect(pending, &QNetworkReply::metaDataChanged, &idleTimer, moved);
        QObject::connect(pending, &QNetworkReply::readyRead, &idleTimer, moved);
        idleTimer.start();

        // A body over its limit is not read on: the announced length or the bytes received decide.
        bool tooLarge = false;
        if (request.maxBodyBytes) {
            const qint64 limit = *request.maxBodyBytes;
            QObject::connect(pending, &QNetworkReply::downloadProgress, pending,
                             [&tooLarge, limit, pending](qint64 received, qint64 total) {
                                 if (received > limit || total > limit) {
                                     tooLarge = true;
                                     pending->abort();
                                 }
                             });
        }

        bool timedOut = false;
        QTimer deadlineTimer;
        if (request.deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                *request.deadline - std::chrono::steady_clock::now());
            deadlineTimer.setSingleShot(true);
            QObject::connect(&deadlineTimer, &QTimer::timeout, reply.get(), [&timedOut, r = reply.get()] {
                timedOut = true;
                r->abort();
            });
            deadlineTimer.start(std::max<qint64>(0, left.count()));
        }
        if (!reply->isFinished())
            co_await qCoro(reply.get()).waitForFinished();
        deadlineTimer.stop();
        idleTimer.stop();
        if (log && log == requestLog() && logged < log->size())
            (*log)[logged].finished = std::chrono::steady_clock::now();

        const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (timedOut)
            throw AppError(QStringLiteral("Délai de la requête dépassé."), AppError::Kind::Transport);
        if (idle)
            throw AppError(TransferLimits::idleMessage(), AppError::Kind::Transport);
        if (tooLarge)
            throw AppError(TransferLimits::tooLargeMessage());
        // Errors below 200 are the network's and the proxy's (those from 200 on stand for HTTP
        // statuses): a reply cut after its headers is a failure, not a shorter body.
        const QNetworkReply::NetworkError error = reply->error();
        // A certificate that is not the site's may be someone listening in: said as it is, not hidden
        // behind "check your connection" (and not tried again by the session, SiteReach).
        if (error == QNetworkReply::SslHandshakeFailedError)
            throw AppError(SiteReach::certificateText(), AppError::Kind::Transport);
        // Qt's own text is English and technical; the member is told what it means for him.
        if (!statusAttr.isValid() || (error != QNetworkReply::NoError && error < 200))
            throw AppError(unreachableText(), AppError::Kind::Transport);

        HttpReply result;
        result.status = statusAttr.toInt();
        result.url = request.url;
        result.body = reply->readAll();
        if (request.maxBodyBytes && result.body.size() > *request.maxBodyBytes)
            throw AppError(TransferLimits::tooLargeMessage());
        for (const auto &[name, value] : reply->rawHeaderPairs()) {
            // Qt joins repeated Set-Cookie lines with a line feed; keep them one per value.
            if (name.compare("set-cookie", Qt::CaseInsensitive) == 0) {
                for (const QByteArray &line : value.split('\n'))
                    result.headers.append({name, line});
            } else {
                result.headers.append({name, value});
            }
        }
        reply->abort();
        reply.reset();

        if (request.redirects == HttpRequest::Redirects::SameOrigin && isRedirect(result.status) &&
            hop < kMaxRedirects) {
            const QByteArray location = result.header("location");
            const QUrl target = request.url.resolved(QUrl::fromEncoded(location));
            if (!location.isEmpty() && target.isValid() && sameOrigin(target, request.url)) {
                request.url = target;
                if (result.status == 303) {
                    request.method = "GET";
                    request.body.clear();
                }
                continue;
            }
        }
        co_return result;
    }
}

// ---- test hooks --------------------------------------------------------------------------------

void WpApiServiceTesting::resetJar() {
    jarState() = JarState{};
}

void WpApiServiceTesting::recordRequests(QList<SentRequest> *log) {
    requestLog() = log;
}

int WpApiServiceTesting::roundTrips(const QList<SentRequest> &log) {
    // The longest chain of requests each sent once the one before had its reply, in sending order.
    QList<int> chain(log.size(), 1);
    int longest = 0;
    for (qsizetype i = 0; i < log.size(); ++i) {
        for (qsizetype j = 0; j < i; ++j) {
            if (log[j].finished != std::chrono::steady_clock::time_point{} &&
                log[j].finished <= log[i].started)
                chain[i] = std::max(chain[i], chain[j] + 1);
        }
        longest = std::max(longest, chain[i]);
    }
    return longest;
}
