#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <chrono>
#include <memory>

class QTcpSocket;

/// A TCP proxy on loopback in front of a site, as a slow link would put it: every byte the client
/// sends reaches the site `delay` later, the answers come back at once, so that each request costs
/// one round trip of `delay`. It also tells how the requests chained: a request that leaves after
/// another's answer has begun may have waited for it, one that leaves before cannot have. Requests
/// that leave together thus count as one step, whatever the machine's load; a step of the client's
/// own is only counted as a step of the chain when it follows an answer.
///
/// Plain HTTP/1.1 without pipelining (what the site client speaks to a plain origin): on each
/// connection a request begins with the first bytes the client sends once the previous answer has
/// begun.
class DelayingProxy : public QObject {
public:
    /// One request, as the proxy saw it.
    struct Exchange {
        QByteArray requestLine; ///< "GET /wp-json/... HTTP/1.1"
        int depth = 1;          ///< 1 + the depth of the deepest request answered before it left
        qint64 sentMs = 0;      ///< when it reached the proxy
        qint64 answeredMs = -1; ///< when its answer began to come back; -1 while unanswered
        qsizetype after = -1;   ///< the deepest request answered before it left (an index), or -1
    };

    DelayingProxy(QString targetHost, quint16 targetPort, std::chrono::milliseconds delay);
    ~DelayingProxy() override;

    bool listen();
    /// "http://127.0.0.1:<port>"
    QString origin() const;

    QList<Exchange> exchanges() const;
    /// The depth of the deepest request so far: the longest chain of round trips.
    int longestChain() const;
    /// The chain of requests that ends with the deepest one (its request lines, the first first).
    QList<QByteArray> deepestChain() const;
    /// Forgets the requests seen (connections stay open).
    void clear();

private:
    struct Link;
    void accept();
    void fromClient(Link *link);
    void fromServer(Link *link);
    void release(Link *link);
    void drop(Link *link);

    QString m_targetHost;
    quint16 m_targetPort = 0;
    std::chrono::milliseconds m_delay;
    QTcpServer m_server;
    QElapsedTimer m_clock;
    QList<std::shared_ptr<Exchange>> m_exchanges;
    QList<Link *> m_links;
};
