/*
 * Decides which addresses may load as images or go to the system, and answers with an empty value
 * for the rest. Text is trimmed and parsed first, then the URL is tested, and a mail link that
 * passes loses the fields outside a short list.
 */
#include "utils/link_rules.h"

#include <QStringList>
#include <QUrlQuery>

namespace LinkRules {

bool isWebUrl(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    // QUrl stores the scheme in lower case, so "HTTPS" passes this exact comparison too.
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString webImageAddress(const QString &text) {
    const QString trimmed = text.trimmed();
    return isWebUrl(QUrl(trimmed)) ? trimmed : QString();
}

bool isOpenableLink(const QUrl &url) {
    if (isWebUrl(url))
        return true;
    return url.isValid() && url.scheme() == QLatin1String("mailto") && !url.path().trimmed().isEmpty();
}

QUrl withSafeMailFields(const QUrl &url) {
    if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) != 0 || !url.hasQuery())
        return url;
    static const QStringList kept{QStringLiteral("to"), QStringLiteral("cc"), QStringLiteral("subject"),
                                  QStringLiteral("body")};
    const QUrlQuery query(url);
    QUrlQuery safe;
    // Names are decoded only to be compared; the encoded pair is what gets copied, so a "%26"
    // inside a body stays text instead of starting a new field. "?Subject=Hi&bcc=x" becomes
    // "?Subject=Hi".
    for (const auto &[name, value] : query.queryItems(QUrl::FullyEncoded)) {
        // Mail clients read the field names without regard to case.
        if (kept.contains(QUrl::fromPercentEncoding(name.toUtf8()).trimmed().toLower()))
            safe.addQueryItem(name, value);
    }
    QUrl cleaned(url);
    // A null query removes the "?" as well.
    if (safe.isEmpty())
        cleaned.setQuery(QString());
    else
        cleaned.setQuery(safe.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return cleaned;
}

QUrl openableLink(const QUrl &url) {
    return isOpenableLink(url) ? withSafeMailFields(url) : QUrl();
}

QUrl openableLink(const QString &text) {
    return openableLink(QUrl(text.trimmed()));
}

} // namespace LinkRules
