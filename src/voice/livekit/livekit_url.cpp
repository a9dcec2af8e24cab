/*
 * Builds the WebSocket address a client opens to join a LiveKit server, and strips that address's
 * secrets from texts. signalUrl puts the token into the query, so an error text quoting the
 * address would carry it; withoutSecrets takes the same token and URL to remove them. Both are
 * stateless.
 */
#include "voice/livekit/livekit_url.h"

#include "build_config.h"

#include <QUrlQuery>

namespace LiveKitUrl {

std::optional<QUrl> signalUrl(const QString &serverUrl, const QString &token) {
    QUrl url(serverUrl.trimmed(), QUrl::StrictMode);
    // Credentials or a fragment are refused rather than dropped; a query passes here but is
    // replaced below.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasFragment())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws"))
        url.setScheme(QStringLiteral("ws"));
    else if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        url.setScheme(QStringLiteral("wss"));
    else
        return std::nullopt;
    QString path = url.path();
    // "/base//" becomes "/base/rtc", and an empty path becomes "/rtc".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/rtc"));
    QUrlQuery query;
    // Encoded beforehand because QUrlQuery leaves a plus sign as it is, which form decoding reads
    // as a space: "a+b" goes in as "a%2Bb".
    query.addQueryItem(QStringLiteral("access_token"), QString::fromLatin1(QUrl::toPercentEncoding(token)));
    query.addQueryItem(QStringLiteral("protocol"), QString::number(kProtocolVersion));
    query.addQueryItem(QStringLiteral("auto_subscribe"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("sdk"), QStringLiteral("cpp"));
    query.addQueryItem(QStringLiteral("version"), QString::fromLatin1(BuildConfig::appVersion));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

QString withoutSecrets(QString text, const QString &token, const QUrl &url) {
    const QString hidden = QStringLiteral("…");
    // Replacing an empty string would insert the mark between all characters.
    if (!token.isEmpty()) {
        text.replace(token, hidden);
        text.replace(QString::fromLatin1(QUrl::toPercentEncoding(token)), hidden);
    }
    if (url.hasQuery()) {
        text.replace(url.toString(QUrl::FullyEncoded), url.toString(QUrl::RemoveQuery | QUrl::FullyEncoded));
        text.replace(url.query(QUrl::FullyEncoded), hidden);
        text.replace(url.query(QUrl::FullyDecoded), hidden);
    }
    return text;
}

} // namespace LiveKitUrl
