#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QSslServer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>
#include <utility>

class QTcpSocket;

using SiteHeaders = QList<std::pair<QByteArray, QByteArray>>;

/// One part of a multipart/form-data body.
struct SitePart {
    QByteArray name;
    QByteArray fileName; ///< empty for a plain field
    QByteArray contentType;
    SiteHeaders headers;
    QByteArray data;
};

/// A request as the stand-in site received it.
struct SiteRequest {
    QByteArray method;
    QByteArray target; ///< the request target as sent (path and query, encoded)
    QString path;      ///< decoded path without the query
    QUrlQuery query;
    SiteHeaders headers;                     ///< every header line as received, in order
    QByteArray body;                         ///< the raw body
    QList<std::pair<QString, QString>> form; ///< url-encoded fields in order
    QList<SitePart> parts;                   ///< multipart parts in order
    QStringList captures;                    ///< the route pattern's captured groups

    QByteArray header(const QByteArray &name) const; ///< first value, case-insensitive name
    QList<QByteArray> headerValues(const QByteArray &name) const;
    QString queryValue(const QString &key) const; ///< fully decoded
    QString formValue(const QString &key) const;
    const SitePart *part(const QByteArray &name) const;
    /// The request's cookies by name, from every cookie header.
    QHash<QString, QString> cookies() const;
};

/// Keeps the replies that carry it until the test lets them go, so that a test reads the client's
/// state while a request is in flight for as long as it needs, however slow the machine.
class SiteHold : public QObject {
    Q_OBJECT
public:
    /// Answers the replies held so far, and every later one at once.
    void release();
    bool isReleased() const { return m_released; }
signals:
    void released();

private:
    bool m_released = false;
};

/// A reply of the stand-in site. Headers are written in order, several of one name allowed; a
/// Content-Length is added unless given.
struct SiteReply {
    int status = 200;
    SiteHeaders headers;
    QByteArray body;
    int delayMs = 0;
    std::shared_ptr<SiteHold> hold; ///< while set and not released, the reply waits for it
    bool hang = false;              ///< never answer (the connection stays open)
    /// Above 0: the body leaves in kPacedPieces pieces this many ms apart, so that the client reads
    /// it in several parts however busy the machine is.
    int paceMs = 0;
    static constexpr int kPacedPieces = 8;
    /// How the reply ends: whole, or after its headers and the first half of its body with the
    /// connection left open and silent, or closed.
    enum class Ending { Whole, StallMidBody, CloseMidBody };
    Ending ending = Ending::Whole;

    static SiteReply json(const QJsonValue &value, int status = 200);
    static SiteReply rawJson(const QByteArray &body, int status = 200);
    static SiteReply text(const QByteArray &body, const QByteArray &contentType = "text/plain; charset=utf-8",
                          int status = 200);
    static SiteReply html(const QByteArray &body, int status = 200);
    static SiteReply empty(int status = 204);
    /// A WordPress-shaped error object {code, message, data: {status}}.
    static SiteReply wpError(int status, const QString &code, const QString &message);
    SiteReply &withHeader(const QByteArray &name, const QByteArray &value);
    SiteReply &withDelay(int ms);
    SiteReply &heldBy(std::shared_ptr<SiteHold> by);
};

using SiteHandler = std::function<SiteReply(const SiteRequest &)>;
/// A check before every route: a reply ends the request there, nothing lets it reach its route.
using SiteGate = std::function<std::optional<SiteReply>(const SiteRequest &)>;
/// A change of every route's reply (headers the whole site adds).
using SiteDecorator = std::function<void(const SiteRequest &, SiteReply &)>;

/// A small HTTP/1.1 server on loopback that stands in for the WordPress site. Routes are handlers on
/// method and path pattern; tests can script any route's reply in their place and read the log of
/// every request received. Runs on the thread that created it (its event loop).
class StandInSite : public QObject {
    Q_OBJECT
public:
    explicit StandInSite(QObject *parent = nullptr);
    ~StandInSite() override;

    /// Listens on loopback; port 0 lets the system pick one.
    bool listen(quint16 port = 0, const QHostAddress &address = QHostAddress::LocalHost);
    quint16 port() const;
    /// "http://127.0.0.1:<port>"
    QString origin() const;
    /// Serves the same routes over TLS as well, on loopback, with the server side of `tls` (a
    /// certificate and its key): the pages a browser opens, such as a provider's sign-in page.
    bool listenTls(const QSslConfiguration &tls, quint16 port = 0);
    /// "https://127.0.0.1:<port>", or "" while the site does not listen over TLS.
    QString tlsOrigin() const;

    /// A built-in route. The pattern must match the whole decoded path; its groups are the captures.
    /// A method of "*" matches every method. Later routes are tried first.
    void route(const QByteArray &method, const QString &pathPattern, SiteHandler handler);
    /// What the whole site does around its routes (not around scripted replies), as WordPress's
    /// REST server checks cookies and nonces for every route.
    void gate(SiteGate gate) { m_gates.append(std::move(gate)); }
    void decorate(SiteDecorator decorator) { m_decorators.append(std::move(decorator)); }
    /// Scripts the reply of one method and exact path, in place of its route, for every request.
    void script(const QByteArray &method, const QString &path, SiteReply reply);
    /// Scripts the next replies of one method and path; each is used once, in order, before any
    /// persistent script or route.
    void scriptOnce(const QByteArray &method, const QString &path, SiteReply reply);
    void clearScripts();

    QList<SiteRequest> requests() const { return m_log; }
    /// The requests whose path is exactly the one given.
    QList<SiteRequest> requestsTo(const QString &path) const;
    void clearRequests() { m_log.clear(); }
    /// How many connections the site has accepted since it started listening.
    int connectionsAccepted() const { return m_accepted; }

    /// Per-module in-memory state, created on first use.
    template <typename T> T &store() {
        auto &slot = m_stores[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T *>(slot.get());
    }

private:
    struct Route {
        QByteArray method;
        QRegularExpression pattern;
        SiteHandler handler;
    };
    struct Connection;

    void onNewConnection(QTcpServer *server);
    void onReadyRead(QTcpSocket *socket);
    SiteReply dispatch(SiteRequest &request);
    void respond(QTcpSocket *socket, const SiteReply &reply, bool keepAlive);
    /// After a reply on a kept connection: the next request buffered on it, if any, is read.
    void readyForNext(QTcpSocket *socket);

    QTcpServer m_server;
    QSslServer m_tlsServer;
    QList<Route> m_routes;
    QList<SiteGate> m_gates;
    QList<SiteDecorator> m_decorators;
    QHash<QString, SiteReply> m_scripts;
    QHash<QString, QList<SiteReply>> m_onceScripts;
    QList<SiteRequest> m_log;
    QHash<QTcpSocket *, std::shared_ptr<Connection>> m_connections;
    int m_accepted = 0;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_stores;
};
