#include "utils/link_rules.h"

namespace LinkRules {

bool isWebUrl(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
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

QUrl openableLink(const QString &text) {
    const QUrl url(text.trimmed());
    return isOpenableLink(url) ? url : QUrl();
}

} // namespace LinkRules
