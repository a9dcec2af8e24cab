#pragma once

#include <QNetworkAccessManager>
#include <QQmlNetworkAccessManagerFactory>

/// The network access of QML images. A request to the site's own host carries the site's image
/// headers (SiteOrigin::imageHeaders: the host override when one is configured); no request ever
/// carries a cookie, and no reply's cookie is kept, whatever the image host.
class SiteImageNetworkAccessManager final : public QNetworkAccessManager {
    Q_OBJECT
public:
    explicit SiteImageNetworkAccessManager(QObject *parent = nullptr);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;
};

/// Makes a SiteImageNetworkAccessManager for each QML engine thread that loads images.
class SiteImageNetworkFactory final : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager *create(QObject *parent) override;
};
