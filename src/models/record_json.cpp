/*
 * Holds the value checks and text clean-ups that record readers call one by one, without shared
 * state. Failure takes two forms: optionalText throws through throwTypeError on a wrong type,
 * while parseReal and realLenient answer with an empty optional.
 */
#include "models/record_json.h"

#include "utils/app_error.h"
#include "utils/html_text.h"
#include "utils/json_utils.h"
#include "utils/site_origin.h"

#include <cmath>

namespace RecordJson {

void throwTypeError(const QString &record, const QString &key) {
    // The key fills %1 and the record %2, the reverse of the parameters. The two-argument arg()
    // replaces both at once, so a "%2" inside the key stays text.
    throw AppError(QStringLiteral("Donnée « %1 » de type inattendu (%2).").arg(key, record));
}

bool isInteger(const QJsonValue &value) {
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    // Infinity equals its own truncation, hence the finite test. The range isn't checked: 1e300
    // passes, so a caller must bound the value before casting it.
    return std::isfinite(d) && std::trunc(d) == d;
}

std::optional<double> parseReal(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double parsed = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(parsed))
        return std::nullopt;
    return parsed;
}

std::optional<double> realLenient(const QJsonValue &value) {
    if (value.isDouble())
        return value.toDouble();
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return parseReal(Json::textOf(value));
}

std::optional<QString> optionalText(const QJsonValue &value, const QString &record, const QString &key) {
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throwTypeError(record, key);
    // An empty text comes back as a set optional holding "", distinct from a missing value.
    return value.toString();
}

QString rewriteDevOrigin(const QString &url) {
    return SiteOrigin::rewriteLocalDevOrigin(url, SiteOrigin::OriginPort::AsConfigured);
}

QString siteName(const QString &stored) {
    if (!stored.contains(QLatin1Char('&')))
        return QString(stored).replace(QChar(0x00A0), QLatin1Char(' ')).trimmed();
    // The HTML reader decodes every entity; with "<" escaped first it finds no tag to drop.
    QString escaped = stored;
    // "A < B &amp; C" becomes "A &lt; B &amp; C" and is read back as "A < B & C".
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    return HtmlText::strip(escaped);
}

} // namespace RecordJson
