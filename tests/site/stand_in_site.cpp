/*
 * Runs a small HTTP/1.1 server on Qt's event loop: bytes from a socket collect in a buffer until
 * they hold a whole request, which is parsed, matched to a reply and answered. onReadyRead does
 * the parsing, dispatch chooses the reply from one-time scripts, lasting scripts, gates and routes
 * in that order, and respond writes it whole, paced or cut short. m_connections ties each open
 * socket to its buffer and to a flag that lets one request at a time be in progress on it.
 * Scripts, gates and routes must be in place before the request they concern arrives, since the
 * choice is made once, as soon as it is parsed.
 */
#include "stand_in_site.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace {

// A status not listed here still goes out with its own number, followed by the filler phrase of
// the default case.
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Plus signs become spaces before percent-decoding, so an encoded plus survives: "a+b%2Bc" gives
// "a b+c".
QString decodeFormComponent(const QByteArray &component) {
    QByteArray bytes = component;
    bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

// Finds one parameter of a header value, ignoring the case of its name, and strips surrounding
// quotes; empty when absent. Matching the "=" too keeps "filename" from being found in
// "filename*=...".
QByteArray headerParam(const QByteArray &value, const QByteArray &param) {
    for (const QByteArray &piece : value.split(';')) {
        const QByteArray trimmed = piece.trimmed();
        if (trimmed.toLower().startsWith(param.toLower() + '=')) {
            QByteArray v = trimmed.mid(param.size() + 1).trimmed();
            // The size test keeps a lone quote from counting as both the opening and the closing
            // one.
            if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
                v = v.mid(1, v.size() - 2);
            return v;
        }
    }
    return {};
}

// Walks from delimiter to delimiter. A part cut short ends the walk, and the complete parts before
// it are still returned.
QList<SitePart> parseMultipart(const QByteArray &body, const QByteArray &boundary) {
    QList<SitePart> parts;
    if (boundary.isEmpty())
        return parts;
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // The closing delimiter is the boundary with two more dashes after it.
        if (body.mid(pos, 2) == "--")
            break;
        if (body.mid(pos, 2) == "\r\n")
            pos += 2;
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
        if (headerEnd < 0)
            break;
        SitePart part;
        for (const QByteArray &line : body.mid(pos, headerEnd - pos).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            const qsizetype colon = trimmed.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = trimmed.left(colon).trimmed();
            const QByteArray value = trimmed.mid(colon + 1).trimmed();
            part.headers.append({name, value});
            if (name.compare("content-disposition", Qt::CaseInsensitive) == 0) {
                part.name = headerParam(value, "name");
                part.fileName = headerParam(value, "filename");
            } else if (name.compare("content-type", Qt::CaseInsensitive) == 0) {
                part.contentType = value;
            }
        }
        const qsizetype dataStart = headerEnd + 4;
        // The line break before a delimiter belongs to the delimiter, not to the data, so a file
        // that ends in its own newline keeps it.
        const qsizetype next = body.indexOf("\r\n" + delimiter, dataStart);
        if (next < 0)
            break;
        part.data = body.mid(dataStart, next - dataStart);
        parts.append(part);
        // next points at the line break; pos must be on the delimiter itself, because the loop
        // starts by skipping exactly its length.
        pos = body.indexOf(delimiter, next);
    }
    return parts;
}

} // namespace

// ---- SiteRequest --------------------------------------------------------------------------------

QList<QByteArray> SiteRequest::headerValues(const QByteArray &name) const {
    QList<QByteArray> values;
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            values.append(value);
    }
    return values;
}

// An absent header and one with an empty value both give an empty result.
QByteArray SiteRequest::header(const QByteArray &name) const {
    const auto values = headerValues(name);
    return values.isEmpty() ? QByteArray() : values.first();
}

QString SiteRequest::queryValue(const QString &key) const {
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

// Url-encoded fields are searched before multipart ones, and the first of several equal names
// wins. Parts with a file name are passed over; part() reaches those.
QString SiteRequest::formValue(const QString &key) const {
    for (const auto &[name, value] : form) {
        if (name == key)
            return value;
    }
    for (const SitePart &p : parts) {
        if (p.fileName.isEmpty() && QString::fromUtf8(p.name) == key)
            return QString::fromUtf8(p.data);
    }
    return {};
}

// The pointer leads into this request's own list of parts, so it must not outlive the request;
// null when no part has that name.
const SitePart *SiteRequest::part(const QByteArray &name) const {
    for (const SitePart &p : parts) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

// Each pair is cut at its first "=", so "a=b=c" gives a the value "b=c". When a name comes twice,
// the later value replaces the earlier.
QHash<QString, QString> SiteRequest::cookies() const {
    QHash<QString, QString> result;
    for (const QByteArray &header : headerValues("cookie")) {
        for (const QByteArray &pair : header.split(';')) {
            const qsizetype eq = pair.indexOf('=');
            if (eq <= 0)
                continue;
            result.insert(QString::fromUtf8(pair.left(eq).trimmed()),
                          QString::fromUtf8(pair.mid(eq + 1).trimmed()));
        }
    }
    return result;
}

// ---- SiteReply ----------------------------------------------------------------------------------

SiteReply SiteReply::json(const QJsonValue &value, int status) {
    QByteArray body;
    if (value.isObject())
        body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        // QJsonDocument takes only an object or an array as its root, so a plain value is wrapped
        // in an array and the brackets cut off: true becomes "[true]", then "true".
        body = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        body = body.mid(1, body.size() - 2);
    }
    return rawJson(body, status);
}

SiteReply SiteReply::rawJson(const QByteArray &body, int status) {
    return text(body, "application/json; charset=UTF-8", status);
}

SiteReply SiteReply::text(const QByteArray &body, const QByteArray &contentType, int status) {
    SiteReply reply;
    reply.status = status;
    reply.body = body;
    if (!contentType.isEmpty())
        reply.headers.append({"Content-Type", contentType});
    return reply;
}

SiteReply SiteReply::html(const QByteArray &body, int status) {
    return text(body, "text/html; charset=UTF-8", status);
}

// No Content-Type is set; respond still announces a length of 0.
SiteReply SiteReply::empty(int status) {
    SiteReply reply;
    reply.status = status;
    return reply;
}

// The status goes both into the HTTP status line and into the body's data object, so the two
// agree.
SiteReply SiteReply::wpError(int status, const QString &code, const QString &message) {
    return json(QJsonObject{{"code", code}, {"message", message}, {"data", QJsonObject{{"status", status}}}},
                status);
}

// Appends and never replaces, so repeated calls with one name, such as Set-Cookie, give several
// header lines.
SiteReply &SiteReply::withHeader(const QByteArray &name, const QByteArray &value) {
    headers.append({name, value});
    return *this;
}

SiteReply &SiteReply::withDelay(int ms) {
    delayMs = ms;
    return *this;
}

SiteReply &SiteReply::heldBy(std::shared_ptr<SiteHold> by) {
    hold = std::move(by);
    return *this;
}

void SiteHold::release() {
    if (m_released)
        return;
    // Set before the signal, so that a request handled while the signal is being delivered already
    // finds the hold released.
    m_released = true;
    emit released();
}

// ---- StandInSite --------------------------------------------------------------------------------

struct StandInSite::Connection {
    // Bytes received and not yet consumed: part of a request, or the start of the one after it.
    QByteArray buffer;
    // True from the moment a request is parsed until readyForNext; meanwhile new bytes only pile
    // up in the buffer.
    bool answered = false;
};

namespace {

// Whether the client asked to keep the connection for its next request. Only an explicit ask counts:
// a bare test client that reads to the end of the connection still gets it closed.
bool wantsKeepAlive(const SiteRequest &request) {
    // An absent header gives an empty value, which counts as no.
    return request.header("connection").trimmed().compare("keep-alive", Qt::CaseInsensitive) == 0;
}

} // namespace

StandInSite::StandInSite(QObject *parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, [this] { onNewConnection(&m_server); });
    // A TLS connection is handed over once its handshake is done.
    connect(&m_tlsServer, &QTcpServer::pendingConnectionAvailable, this,
            [this] { onNewConnection(&m_tlsServer); });
}

StandInSite::~StandInSite() {
    // Sockets still open (a reply that hangs) would report their disconnection to a half-destroyed
    // site; cut them off first.
    const auto sockets = m_connections.keys();
    m_connections.clear();
    for (QTcpSocket *socket : sockets) {
        // Delay and pacing timers have the socket as their context, so deleting it below cancels
        // them as well.
        socket->disconnect(this);
        delete socket;
    }
}

bool StandInSite::listen(quint16 port, const QHostAddress &address) {
    return m_server.listen(address, port);
}

quint16 StandInSite::port() const {
    return m_server.serverPort();
}

QString StandInSite::origin() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

// The configuration is set before listening, so the first handshake already has its certificate.
bool StandInSite::listenTls(const QSslConfiguration &tls, quint16 port) {
    m_tlsServer.setSslConfiguration(tls);
    return m_tlsServer.listen(QHostAddress::LocalHost, port);
}

QString StandInSite::tlsOrigin() const {
    return m_tlsServer.isListening() ? QStringLiteral("https://127.0.0.1:%1").arg(m_tlsServer.serverPort())
                                     : QString();
}

// Prepending puts the newest route first in the list dispatch walks, so registering a pattern
// again overrides the earlier handler.
void StandInSite::route(const QByteArray &method, const QString &pathPattern, SiteHandler handler) {
    m_routes.prepend(Route{method, QRegularExpression(QRegularExpression::anchoredPattern(pathPattern)),
                           std::move(handler)});
}

// The key, such as "GET /path", must have the form dispatch builds: decoded path, no query. A
// second script for the same key replaces the first.
void StandInSite::script(const QByteArray &method, const QString &path, SiteReply reply) {
    m_scripts.insert(QString::fromLatin1(method) + QLatin1Char(' ') + path, std::move(reply));
}

void StandInSite::scriptOnce(const QByteArray &method, const QString &path, SiteReply reply) {
    m_onceScripts[QString::fromLatin1(method) + QLatin1Char(' ') + path].append(std::move(reply));
}

// One-time replies not yet used are dropped too; routes, gates and decorators stay.
void StandInSite::clearScripts() {
    m_scripts.clear();
    m_onceScripts.clear();
}

QList<SiteRequest> StandInSite::requestsTo(const QString &path) const {
    QList<SiteRequest> result;
    for (const SiteRequest &request : m_log) {
        if (request.path == path)
            result.append(request);
    }
    return result;
}

void StandInSite::onNewConnection(QTcpServer *server) {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        ++m_accepted;
        // The entry has to exist before data is read: onReadyRead throws away the bytes of a
        // socket without one.
        m_connections.insert(socket, std::make_shared<Connection>());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            // The socket is still emitting its own signal here, so its deletion waits for the
            // event loop.
            socket->deleteLater();
        });
    }
}

// Parses from the start of the buffer on every arrival and returns with the buffer uncut until a
// whole request is there. A request that comes in three pieces is therefore looked at three times.
void StandInSite::onReadyRead(QTcpSocket *socket) {
    // This copy of the shared pointer keeps the buffer alive even if the entry is removed during
    // the call.
    auto connection = m_connections.value(socket);
    if (!connection) {
        socket->readAll();
        return;
    }
    connection->buffer += socket->readAll();
    // A kept connection's next request waits until the reply before it has gone out.
    if (connection->answered)
        return;
    QByteArray &buffer = connection->buffer;
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    SiteRequest request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    // value() gives an empty string for a missing word, so a short request line yields an empty
    // method or target instead of an out-of-range access.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }

    const qsizetype bodyStart = headerEnd + 4;
    // The body is gathered apart and the buffer cut only after the last chunk, so an incomplete
    // chunk can simply return and be read again from the start.
    if (request.header("transfer-encoding").toLower().contains("chunked")) {
        QByteArray body;
        qsizetype pos = bodyStart;
        while (true) {
            const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
            if (lineEnd < 0)
                return;
            bool ok = false;
            // Sizes are hexadecimal, and what follows a ";" is a chunk extension to ignore:
            // "1a;x=y" means 26 bytes.
            const qsizetype size =
                buffer.mid(pos, lineEnd - pos).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok)
                return;
            if (size == 0) {
                // Searching from the line break of the size line finds the end at once when no
                // trailers follow ("0" and two line breaks), and skips trailer lines otherwise.
                const qsizetype trailerEnd = buffer.indexOf("\r\n\r\n", lineEnd);
                if (trailerEnd < 0)
                    return;
                pos = trailerEnd + 4;
                break;
            }
            // Needs the line break after the size, the data, and the line break that closes the
            // chunk.
            if (buffer.size() < lineEnd + 2 + size + 2)
                return;
            body += buffer.mid(lineEnd + 2, size);
            pos = lineEnd + 2 + size + 2;
        }
        request.body = body;
        buffer.remove(0, pos);
    } else {
        // Without a Content-Length this is 0, and the request is complete at the end of its
        // headers.
        const qsizetype length = request.header("content-length").toLongLong();
        if (buffer.size() - bodyStart < length)
            return;
        request.body = buffer.mid(bodyStart, length);
        // Only this request's bytes go; those of a following request stay for readyForNext.
        buffer.remove(0, bodyStart + length);
    }
    connection->answered = true;
    const bool keepAlive = wantsKeepAlive(request);

    // The query is split off before decoding, so an encoded "%3F" stays part of the path.
    const qsizetype q = request.target.indexOf('?');
    const QByteArray rawPath = q < 0 ? request.target : request.target.left(q);
    request.path = QUrl::fromPercentEncoding(rawPath);
    if (q >= 0)
        request.query = QUrlQuery(QString::fromLatin1(request.target.mid(q + 1)));

    const QByteArray contentType = request.header("content-type");
    if (contentType.toLower().startsWith("application/x-www-form-urlencoded") && !request.body.isEmpty()) {
        for (const QByteArray &field : request.body.split('&')) {
            // A field without "=" is a name with an empty value: "a&b=1" gives a empty and b as
            // "1".
            const qsizetype eq = field.indexOf('=');
            if (eq < 0)
                request.form.append({decodeFormComponent(field), QString()});
            else
                request.form.append(
                    {decodeFormComponent(field.left(eq)), decodeFormComponent(field.mid(eq + 1))});
        }
    } else if (contentType.toLower().startsWith("multipart/form-data")) {
        // The boundary is taken from the header as sent, not from a lower-cased copy, because it
        // is compared byte for byte with the body.
        request.parts = parseMultipart(request.body, headerParam(contentType, "boundary"));
    }

    const SiteReply reply = dispatch(request);
    // Logged after dispatch, so the entry carries the captures, and before the hang check, so a
    // request that gets no answer is logged too. A handler reading the log does not yet find its
    // own request there.
    m_log.append(request);
    if (reply.hang)
        return;
    // A held reply's delay counts from its release.
    const auto answer = [this, socket, reply, keepAlive] {
        // The reply is captured by copy, since a held or delayed answer runs after this function
        // has returned.
        const auto send = [this, socket, reply, keepAlive] { respond(socket, reply, keepAlive); };
        if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, socket, send);
        else
            send();
    };
    // One hold may carry several replies; each connects for a single shot with its socket as
    // context, so it goes out once, or not at all if the socket is gone.
    if (reply.hold && !reply.hold->isReleased())
        connect(reply.hold.get(), &SiteHold::released, socket, answer, Qt::SingleShotConnection);
    else
        answer();
}

void StandInSite::readyForNext(QTcpSocket *socket) {
    const auto connection = m_connections.value(socket);
    if (!connection)
        return;
    connection->answered = false;
    // Bytes already buffered raise no new readyRead, so the parser is called by hand. The zero
    // timer lets the current call finish first, so a run of buffered requests does not nest one
    // call in the next.
    if (!connection->buffer.isEmpty())
        QTimer::singleShot(0, socket, [this, socket] { onReadyRead(socket); });
}

// Scripted replies return before the gates and decorators, and leave captures empty.
SiteReply StandInSite::dispatch(SiteRequest &request) {
    const QString key = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
    auto once = m_onceScripts.find(key);
    // A used-up queue stays in the hash as an empty list, hence the second test; the search then
    // goes on to the lasting script.
    if (once != m_onceScripts.end() && !once->isEmpty())
        return once->takeFirst();
    const auto scripted = m_scripts.constFind(key);
    if (scripted != m_scripts.constEnd())
        return *scripted;
    // Gates run in the order they were added and the first refusal wins. They come before route
    // matching, so they also see paths that have no route.
    for (const SiteGate &gate : m_gates) {
        if (std::optional<SiteReply> refusal = gate(request))
            return *refusal;
    }
    for (const Route &route : m_routes) {
        if (route.method != "*" && route.method != request.method)
            continue;
        const QRegularExpressionMatch match = route.pattern.match(request.path);
        if (!match.hasMatch())
            continue;
        // The first captured text is the whole match and is dropped: "/posts/(\d+)" on "/posts/12"
        // leaves just "12".
        request.captures = match.capturedTexts().mid(1);
        SiteReply reply = route.handler(request);
        for (const SiteDecorator &decorator : m_decorators)
            decorator(request, reply);
        return reply;
    }
    // This answer does not pass through the decorators.
    return SiteReply::wpError(404, QStringLiteral("rest_no_route"),
                              QStringLiteral("No route was found matching the URL and request method."));
}

void StandInSite::respond(QTcpSocket *socket, const SiteReply &reply, bool keepAlive) {
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    bool hasLength = false;
    for (const auto &[name, value] : reply.headers) {
        // A chunked body carries its own length.
        if (name.compare("content-length", Qt::CaseInsensitive) == 0 ||
            name.compare("transfer-encoding", Qt::CaseInsensitive) == 0)
            hasLength = true;
        out += name + ": " + value + "\r\n";
    }
    if (!hasLength)
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    // After a cut body the client could not tell where the next reply starts, so such a connection
    // is never kept.
    keepAlive = keepAlive && reply.ending == SiteReply::Ending::Whole;
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    // Must run after the last write: disconnectFromHost still sends what is waiting, then closes.
    const auto done = [this, socket, keepAlive] {
        if (keepAlive)
            readyForNext(socket);
        else
            socket->disconnectFromHost();
    };
    if (reply.ending != SiteReply::Ending::Whole) {
        // The announced length stays the whole body's, so the client knows the reply is cut.
        socket->write(out + reply.body.left(reply.body.size() / 2));
        // A stalled reply neither closes nor calls done, so the connection stays marked as
        // answered and further requests on it are not read.
        if (reply.ending == SiteReply::Ending::CloseMidBody)
            socket->disconnectFromHost();
        return;
    }
    // An empty body has nothing to pace and goes out in one write with its headers.
    if (reply.paceMs <= 0 || reply.body.isEmpty()) {
        out += reply.body;
        socket->write(out);
        done();
        return;
    }
    socket->write(out);
    // Rounded up so that the pieces cover the whole body: 20 bytes give pieces of 3, that is six
    // of 3, one of 2 and one empty. The empty last piece still matters, because it runs done.
    const qsizetype piece = (reply.body.size() + SiteReply::kPacedPieces - 1) / SiteReply::kPacedPieces;
    for (int i = 0; i < SiteReply::kPacedPieces; ++i) {
        const QByteArray part = reply.body.mid(i * piece, piece);
        const bool last = i == SiteReply::kPacedPieces - 1;
        // All timers start now with growing delays: at 50 ms the first piece leaves at 0 and the
        // eighth at 350. Each holds its own copy of its piece.
        QTimer::singleShot(reply.paceMs * i, socket, [socket, part, last, done] {
            socket->write(part);
            if (last)
                done();
        });
    }
}
