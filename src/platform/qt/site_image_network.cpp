#include "platform/qt/site_image_network.h"

#include "utils/site_origin.h"
#include "utils/transfer_limits.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QUrl>

namespace {
/// Keeps nothing and gives nothing.
class RefusingCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

/// No picture is read past TransferLimits::kMaxImageBytes, however its body arrives: announced, in
/// pieces, or whole with the end of the reply. The views read a picture once its reply finished, so
/// a body over the bound is dropped before they see it (they then show no picture).
void limitBody(QNetworkReply *reply) {
    constexpr qint64 limit = TransferLimits::kMaxImageBytes;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > limit || total > limit)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply] {
        if (reply->bytesAvailable() > limit)
            reply->abort();
    });
    // Connected before any reader's, so it runs first.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
        if (reply->bytesAvailable() > limit)
            reply->skip(reply->bytesAvailable());
    });
}

bool isSiteHost(const QUrl &url) {
    const QUrl origin(SiteOrigin::origin());
    return url.host().compare(origin.host(), Qt::CaseInsensitive) == 0 && url.port(-1) == origin.port(-1) &&
           url.scheme().compare(origin.scheme(), Qt::CaseInsensitive) == 0;
}
} // namespace

SiteImageNetworkAccessManager::SiteImageNetworkAccessManager(QObject *parent)
    : QNetworkAccessManager(parent) {
    setCookieJar(new RefusingCookieJar(this));
}

QNetworkReply *SiteImageNetworkAccessManager::createRequest(Operation op, const QNetworkRequest &request,
                                                            QIODevice *outgoingData) {
    QNetworkRequest prepared(request);
    prepared.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    prepared.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    prepared.setRawHeader("Cookie", QByteArray());
    // An image whose host never answers must not hold one of the few connections per host for ever.
    prepared.setTransferTimeout(static_cast<int>(TransferLimits::idle().count()));
    bool withSiteHeaders = false;
    if (isSiteHost(request.url())) {
        const auto headers = SiteOrigin::imageHeaders();
        for (auto it = headers.cbegin(); it != headers.cend(); ++it)
            prepared.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
        withSiteHeaders = !headers.isEmpty();
    }
    if (withSiteHeaders) {
        // Qt would carry the host header along a redirect; only redirects that stay on the site go on.
        prepared.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                              QNetworkRequest::UserVerifiedRedirectPolicy);
    }
    QNetworkReply *reply = QNetworkAccessManager::createRequest(op, prepared, outgoingData);
    limitBody(reply);
    if (withSiteHeaders) {
        connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
            if (isSiteHost(reply->url().resolved(target)))
                emit reply->redirectAllowed();
            else
                reply->abort();
        });
    }
    return reply;
}

QNetworkAccessManager *SiteImageNetworkFactory::create(QObject *parent) {
    return new SiteImageNetworkAccessManager(parent);
}
