/*
 * Builds and checks HS256-signed JSON Web Tokens. mint() encodes a header and a payload, joins
 * them with a dot and appends a signature over that text. verify() goes the other way: it
 * recomputes the signature over the first two parts as received, and reads the claims only once it
 * matches. Both use the same signature() helper and base64 options, which have to agree for a
 * minted token to verify. No state is kept between calls; the clock is read in each.
 */
#include "livekit_token.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QStringList>

namespace LiveKitToken {

namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray signature(const QByteArray &signedPart, const QString &apiSecret) {
    return QMessageAuthenticationCode::hash(signedPart, apiSecret.toUtf8(), QCryptographicHash::Sha256)
        .toBase64(kBase64Url);
}

/// Compares without stopping at the first difference.
bool sameBytes(const QByteArray &a, const QByteArray &b) {
    // Signatures here have a fixed length (32 bytes, 43 characters without padding), so leaving
    // early on the size says nothing about their content.
    if (a.size() != b.size())
        return false;
    char difference = 0;
    // OR gathers the differing bits: once a byte differs, no later byte can clear them.
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= char(a.at(i) ^ b.at(i));
    return difference == 0;
}

std::optional<QJsonObject> decodedObject(const QByteArray &part) {
    // With the abort option a character outside the alphabet fails the decoding; without it, it
    // would be skipped.
    const auto decoded =
        QByteArray::fromBase64Encoding(part, kBase64Url | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // A parse error gives a null document, so isObject() refuses malformed JSON as well as arrays.
    const QJsonDocument document = QJsonDocument::fromJson(*decoded);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

QString mint(const QString &apiKey, const QString &apiSecret, const Claims &claims, int validForSeconds) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("HS256")},
                             {QStringLiteral("typ"), QStringLiteral("JWT")}};
    const QJsonObject video{{QStringLiteral("room"), claims.room},
                            {QStringLiteral("roomJoin"), true},
                            {QStringLiteral("canPublish"), true},
                            {QStringLiteral("canSubscribe"), true}};
    // With now = 1000 and the default validity, nbf is 990 and exp 4600. The 10 seconds allow for
    // a verifier whose clock is a little behind.
    const QJsonObject payload{{QStringLiteral("iss"), apiKey},
                              {QStringLiteral("sub"), claims.identity},
                              {QStringLiteral("name"), claims.name},
                              {QStringLiteral("nbf"), now - 10},
                              {QStringLiteral("exp"), now + validForSeconds},
                              {QStringLiteral("video"), video}};
    const QByteArray signedPart = QJsonDocument(header).toJson(QJsonDocument::Compact).toBase64(kBase64Url) +
                                  '.' +
                                  QJsonDocument(payload).toJson(QJsonDocument::Compact).toBase64(kBase64Url);
    return QString::fromLatin1(signedPart + '.' + signature(signedPart, apiSecret));
}

std::optional<Claims> verify(const QString &token, const QString &apiKey, const QString &apiSecret) {
    // Empty parts are kept: "a.b." gives three, and the empty signature then fails on its size.
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 3)
        return std::nullopt;
    const std::optional<QJsonObject> header = decodedObject(parts.at(0));
    if (!header || header->value(QStringLiteral("alg")).toString() != QLatin1String("HS256"))
        return std::nullopt;
    if (!sameBytes(signature(parts.at(0) + '.' + parts.at(1), apiSecret), parts.at(2)))
        return std::nullopt;
    const std::optional<QJsonObject> payload = decodedObject(parts.at(1));
    if (!payload || payload->value(QStringLiteral("iss")).toString() != apiKey)
        return std::nullopt;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // A missing or non-numeric exp reads as 0 and is refused; exp equal to now has already
    // expired.
    if (payload->value(QStringLiteral("exp")).toDouble() <= double(now))
        return std::nullopt;
    if (payload->contains(QStringLiteral("nbf")) &&
        payload->value(QStringLiteral("nbf")).toDouble() > double(now + 10))
        return std::nullopt;
    const QJsonObject video = payload->value(QStringLiteral("video")).toObject();
    Claims claims{payload->value(QStringLiteral("sub")).toString(),
                  payload->value(QStringLiteral("name")).toString(),
                  video.value(QStringLiteral("room")).toString()};
    // The name may be empty; the identity and the room may not.
    if (claims.identity.isEmpty() || claims.room.isEmpty() ||
        !video.value(QStringLiteral("roomJoin")).toBool())
        return std::nullopt;
    return claims;
}

} // namespace LiveKitToken
