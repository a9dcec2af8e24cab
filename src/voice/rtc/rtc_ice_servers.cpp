#include "voice/rtc/rtc_ice_servers.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <optional>

namespace {

struct HostPort {
    QString host; ///< as written, IPv6 addresses in brackets
    int port = 0;
};

/// "host", "host:port", "[v6]" or "[v6]:port"; nothing when it is malformed.
std::optional<HostPort> parseHostPort(const QString &text, int defaultPort) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?)(?::([0-9]{1,5}))?$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    HostPort result{match.captured(1), defaultPort};
    if (match.hasCaptured(2)) {
        result.port = match.captured(2).toInt();
        if (result.port < 1 || result.port > 65535)
            return std::nullopt;
    }
    return result;
}

/// The `transport` of a TURN URL's query when it is udp or tcp; empty when absent. Anything else
/// makes the URL unusable.
std::optional<QString> turnTransport(const QString &query) {
    if (query.isEmpty())
        return QString();
    const QStringList pair = query.split(QLatin1Char('='));
    if (pair.size() != 2 || pair.at(0).compare(QLatin1String("transport"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString value = pair.at(1).toLower();
    if (value != QLatin1String("udp") && value != QLatin1String("tcp"))
        return std::nullopt;
    return value;
}

QStringList urlsOf(const QJsonObject &entry) {
    const QJsonValue urls = entry.value(QLatin1String("urls"));
    QStringList result;
    if (urls.isString()) {
        result.append(urls.toString());
    } else if (urls.isArray()) {
        for (const QJsonValue &url : urls.toArray()) {
            if (url.isString())
                result.append(url.toString());
        }
    }
    return result;
}

void mapUrl(const QString &url, const QJsonObject &entry, RtcIceServerUris &out) {
    const QString trimmed = url.trimmed();
    const int colon = trimmed.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return;
    const QString scheme = trimmed.left(colon).toLower();
    QString rest = trimmed.mid(colon + 1);
    if (rest.startsWith(QLatin1String("//")))
        rest = rest.mid(2);
    const int question = rest.indexOf(QLatin1Char('?'));
    const QString query = question >= 0 ? rest.mid(question + 1) : QString();
    const QString authority = question >= 0 ? rest.left(question) : rest;

    if (scheme == QLatin1String("stun")) {
        const std::optional<HostPort> server = parseHostPort(authority, 3478);
        if (!server || !out.stunServer.isEmpty())
            return;
        out.stunServer =
            QStringLiteral("stun://") + server->host + QLatin1Char(':') + QString::number(server->port);
        return;
    }
    if (scheme != QLatin1String("turn") && scheme != QLatin1String("turns"))
        return;
    const std::optional<HostPort> server =
        parseHostPort(authority, scheme == QLatin1String("turns") ? 5349 : 3478);
    const std::optional<QString> transport = turnTransport(query);
    const QJsonValue username = entry.value(QLatin1String("username"));
    const QJsonValue credential = entry.value(QLatin1String("credential"));
    if (!server || !transport || !username.isString() || !credential.isString() ||
        username.toString().isEmpty() || credential.toString().isEmpty())
        return;
    // Concatenated, not QString::arg: an encoded credential holds '%' signs that arg would take for
    // its own markers.
    QString uri = scheme + QStringLiteral("://") +
                  QString::fromLatin1(QUrl::toPercentEncoding(username.toString())) + QLatin1Char(':') +
                  QString::fromLatin1(QUrl::toPercentEncoding(credential.toString())) + QLatin1Char('@') +
                  server->host + QLatin1Char(':') + QString::number(server->port);
    if (!transport->isEmpty())
        uri += QStringLiteral("?transport=") + *transport;
    out.turnServers.append(uri);
}

} // namespace

RtcIceServerUris rtcIceServerUris(const QJsonArray &entries) {
    RtcIceServerUris result;
    for (const QJsonValue &value : entries) {
        if (!value.isObject())
            continue;
        const QJsonObject entry = value.toObject();
        for (const QString &url : urlsOf(entry))
            mapUrl(url, entry, result);
    }
    return result;
}
