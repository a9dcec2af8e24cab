#include "utils/set_cookie.h"

#include <QList>
#include <QNetworkCookie>
#include <algorithm>

namespace {

// Max-Age as RFC 6265 reads it (an optional "-", then digits): whether it ends the cookie at once, or
// nothing when the value does not read. Only its sign counts, so no count of digits can overflow.
std::optional<bool> maxAgeEnds(const QByteArray &text) {
    const bool negative = text.startsWith('-');
    const QByteArray digits = negative ? text.mid(1) : text;
    if (digits.isEmpty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return negative || std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
}

// The Expires date, read with the lenient date rules of Qt's cookie parser (RFC 1123, RFC 850 and
// asctime forms, two-digit years).
std::optional<QDateTime> expiresDate(const QByteArray &text) {
    const QList<QNetworkCookie> parsed = QNetworkCookie::parseCookies("x=y; expires=" + text);
    if (parsed.isEmpty() || !parsed.first().expirationDate().isValid())
        return std::nullopt;
    return parsed.first().expirationDate();
}

} // namespace

std::optional<SetCookieLine> SetCookieLine::parse(const QByteArray &line, const QDateTime &now) {
    const QList<QByteArray> parts = line.split(';');
    const QString pair = QString::fromUtf8(parts.value(0)).trimmed();
    const qsizetype eq = pair.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return std::nullopt;
    SetCookieLine cookie;
    cookie.name = pair.left(eq).trimmed();
    cookie.value = pair.mid(eq + 1).trimmed();
    if (cookie.name.isEmpty())
        return std::nullopt;

    std::optional<bool> endsByMaxAge;
    std::optional<QDateTime> expires;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray attribute = parts.at(i).trimmed();
        const qsizetype attrEq = attribute.indexOf('=');
        const QByteArray key = attribute.left(attrEq < 0 ? attribute.size() : attrEq).trimmed().toLower();
        const QByteArray text = attrEq < 0 ? QByteArray() : attribute.mid(attrEq + 1).trimmed();
        if (key == "max-age") {
            if (const auto ends = maxAgeEnds(text))
                endsByMaxAge = ends;
        } else if (key == "expires") {
            if (const auto date = expiresDate(text))
                expires = date;
        }
    }
    if (endsByMaxAge)
        cookie.expired = *endsByMaxAge;
    else if (expires)
        cookie.expired = *expires <= now;
    return cookie;
}

bool SetCookieLine::carriesValue() const {
    return !expired && !value.isEmpty() && value != QLatin1String("+") && value != QLatin1String("deleted");
}
