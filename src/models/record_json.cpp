#include "models/record_json.h"

#include "services/wp_api_service.h"
#include "utils/app_error.h"

#include <QUrl>
#include <cmath>

namespace RecordJson {

void throwTypeError(const QString &record, const QString &key) {
    throw AppError(QStringLiteral("Donnée « %1 » de type inattendu (%2).").arg(key, record));
}

bool isInteger(const QJsonValue &value) {
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    return std::isfinite(d) && std::trunc(d) == d;
}

std::optional<qint64> parseInteger(const QString &text) {
    QString digits = text.trimmed();
    bool negative = false;
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        negative = digits.startsWith(QLatin1Char('-'));
        digits = digits.mid(1);
    }
    int base = 10;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits = digits.mid(2);
    }
    if (digits.isEmpty())
        return std::nullopt;
    for (const QChar c : digits) {
        const bool ok = base == 10 ? (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                                   : QStringLiteral("0123456789abcdefABCDEF").contains(c);
        if (!ok)
            return std::nullopt;
    }
    bool ok = false;
    const qint64 parsed = digits.toLongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    return negative ? -parsed : parsed;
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
    return value.toString();
}

QString rewriteDevOrigin(const QString &url) {
    const QUrl configured(WpApiService::origin(), QUrl::StrictMode);
    if (!configured.isValid() || configured.scheme().isEmpty() || configured.host().isEmpty())
        return url;
    const QString devHost = WpApiService::localDevHost();
    if (devHost.isEmpty())
        return url;
    QString replacement = configured.scheme() + QStringLiteral("://") + configured.host();
    if (configured.port() != -1)
        replacement += QLatin1Char(':') + QString::number(configured.port());
    QString result = url;
    result.replace(QStringLiteral("http://") + devHost, replacement);
    result.replace(QStringLiteral("https://") + devHost, replacement);
    return result;
}

} // namespace RecordJson
