/*
 * Relays bytes between client sockets and a site, holding the client's side back by a fixed delay,
 * and records which request followed which answer. An accepted client gets a Link with its own
 * site socket; fromClient logs and queues its bytes, release sends those that are due, and
 * fromServer returns answers without waiting. The links share their current Exchange with
 * m_exchanges, whose indexes form the chains. The work is driven by Qt signals, so an event loop
 * must run.
 */
#include "support/delaying_proxy.h"

#include <QTcpSocket>
#include <QTimer>
#include <deque>
#include <utility>

/// One client connection and its own connection to the site.
struct DelayingProxy::Link {
    QTcpSocket *client = nullptr;
    QTcpSocket *server = nullptr;
    /// Bytes from the client not yet passed on, each with the moment it may leave.
    std::deque<std::pair<qint64, QByteArray>> held;
    QTimer timer;
    // Shared with m_exchanges, so the time set when the answer begins shows up in the record.
    std::shared_ptr<Exchange> current; ///< the request being sent or answered on this connection
};

DelayingProxy::DelayingProxy(QString targetHost, quint16 targetPort, std::chrono::milliseconds delay)
    : m_targetHost(std::move(targetHost)), m_targetPort(targetPort), m_delay(delay) {
    m_clock.start();
    connect(&m_server, &QTcpServer::newConnection, this, &DelayingProxy::accept);
}

DelayingProxy::~DelayingProxy() {
    for (Link *link : std::as_const(m_links)) {
        // The handlers go first: abort can emit disconnected, and drop would then change m_links
        // during this loop and delete the link a second time.
        link->client->disconnect(this);
        link->server->disconnect(this);
        link->client->abort();
        link->server->abort();
        delete link->client;
        delete link->server;
        delete link;
    }
}

bool DelayingProxy::listen() {
    // Port 0 lets the system choose a free port, so origin is meaningful only after this succeeds.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString DelayingProxy::origin() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

QList<DelayingProxy::Exchange> DelayingProxy::exchanges() const {
    QList<Exchange> list;
    for (const auto &exchange : m_exchanges)
        list.append(*exchange);
    return list;
}

int DelayingProxy::longestChain() const {
    int longest = 0;
    for (const auto &exchange : m_exchanges)
        longest = std::max(longest, exchange->depth);
    return longest;
}

QList<QByteArray> DelayingProxy::deepestChain() const {
    // Stays -1 when nothing was recorded, which makes the chain empty. Among equally deep requests
    // the first one recorded is taken.
    qsizetype deepest = -1;
    for (qsizetype i = 0; i < m_exchanges.size(); ++i) {
        if (deepest < 0 || m_exchanges[i]->depth > m_exchanges[deepest]->depth)
            deepest = i;
    }
    QList<QByteArray> chain;
    // Each "after" refers to an exchange recorded earlier, so the index falls at every step and
    // the walk ends at -1.
    for (qsizetype i = deepest; i >= 0; i = m_exchanges[i]->after)
        chain.prepend(m_exchanges[i]->requestLine);
    return chain;
}

void DelayingProxy::clear() {
    m_exchanges.clear();
    // The stored indexes mean nothing once the list is empty, so the links let go of their
    // exchanges too. The next bytes on an open connection then start a new record at depth 1.
    for (Link *link : std::as_const(m_links))
        link->current.reset();
}

void DelayingProxy::accept() {
    // One signal may stand for several waiting connections, so they are taken until none is left.
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        auto *link = new Link;
        link->client = client;
        link->server = new QTcpSocket;
        link->timer.setSingleShot(true);
        m_links.append(link);
        connect(client, &QTcpSocket::readyRead, this, [this, link] { fromClient(link); });
        connect(link->server, &QTcpSocket::readyRead, this, [this, link] { fromServer(link); });
        connect(link->server, &QTcpSocket::connected, this, [this, link] { release(link); });
        connect(&link->timer, &QTimer::timeout, this, [this, link] { release(link); });
        connect(client, &QTcpSocket::disconnected, this, [this, link] { drop(link); });
        // Closing the client's side lets answer bytes still waiting be written first; its own
        // disconnected signal then leads to drop.
        connect(link->server, &QTcpSocket::disconnected, this,
                [this, link] { link->client->disconnectFromHost(); });
        link->server->connectToHost(m_targetHost, m_targetPort);
    }
}

void DelayingProxy::fromClient(Link *link) {
    const QByteArray bytes = link->client->readAll();
    if (bytes.isEmpty())
        return;
    const qint64 now = m_clock.elapsed();
    // The first bytes after the previous answer began: a new request.
    if (!link->current || link->current->answeredMs >= 0) {
        auto exchange = std::make_shared<Exchange>();
        exchange->requestLine = bytes.left(bytes.indexOf("\r\n"));
        exchange->sentMs = now;
        // Looks for the deepest request already answered. If A left at 0 and was answered at 50, a
        // request leaving at 60 gets depth 2 and A's index, while one leaving at 40 stays at depth
        // 1. With equal depths the earliest record wins.
        for (qsizetype i = 0; i < m_exchanges.size(); ++i) {
            const Exchange &before = *m_exchanges[i];
            if (before.answeredMs >= 0 && before.answeredMs <= now && before.depth + 1 > exchange->depth) {
                exchange->depth = before.depth + 1;
                exchange->after = i;
            }
        }
        m_exchanges.append(exchange);
        link->current = exchange;
    }
    // With a delay of 50, bytes read at 120 may leave at 170. The delay is the same for all, so
    // the queue stays in order of time and its front is always the next to go.
    link->held.emplace_back(now + m_delay.count(), bytes);
    release(link);
}

// Called when bytes arrive, when the site socket connects and when the timer fires. It sends
// whatever is due and sets the timer for the first bytes that are not.
void DelayingProxy::release(Link *link) {
    if (link->server->state() != QAbstractSocket::ConnectedState)
        return; // sent once connected
    const qint64 now = m_clock.elapsed();
    while (!link->held.empty() && link->held.front().first <= now) {
        link->server->write(link->held.front().second);
        link->held.pop_front();
    }
    if (!link->held.empty())
        link->timer.start(int(link->held.front().first - now));
}

void DelayingProxy::fromServer(Link *link) {
    const QByteArray bytes = link->server->readAll();
    // Only the first bytes of an answer set the time; later pieces leave it alone.
    if (link->current && link->current->answeredMs < 0)
        link->current->answeredMs = m_clock.elapsed();
    link->client->write(bytes);
}

void DelayingProxy::drop(Link *link) {
    m_links.removeOne(link);
    // Both sockets are silenced before the site's side is closed, because their handlers hold this
    // link, which is deleted below. Bytes still held are discarded with it.
    link->client->disconnect(this);
    link->server->disconnect(this);
    link->timer.stop();
    link->server->disconnectFromHost();
    // drop runs inside a signal of this socket, so the sockets must live until control is back in
    // the event loop.
    link->client->deleteLater();
    link->server->deleteLater();
    delete link;
}
