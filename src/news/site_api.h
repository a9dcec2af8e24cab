#pragma once

#include "services/wp_api_service.h"

#include <QObject>
#include <QQmlEngine>

/// A page's handle on the site client, made with the page's state and handed to the views the page
/// hosts (the comments panel, the reader reviews), which call the site through it.
class SiteApi : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by a page's state")
public:
    explicit SiteApi(QObject *parent = nullptr) : QObject(parent) {}

    const WpApiService &service() const { return m_service; }

private:
    WpApiService m_service;
};
