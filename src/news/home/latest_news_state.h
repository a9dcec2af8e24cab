#pragma once

#include "news/home/article_list_model.h"
#include "services/wp_api_service.h"
#include "widgets/load_failure.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>

/// The latest-news page: all the site's news, newest first, 20 a page. The first load and a reload
/// (pull-to-refresh, "Réessayer") replace the list; "Charger plus" appends the next page while the
/// last one was full. Every load carries the generation it was started in: a further page that
/// comes back after a reload began is dropped. A reload that fails while articles are shown keeps
/// them, with the page counter and `hasMore` of that list.
class LatestNewsState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(ArticleListModel *items READ items CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    /// The printed error of a load that found the list empty; empty otherwise.
    Q_PROPERTY(QString error READ error NOTIFY changed)
    /// That load's failure, for the sign-in action of a site that lets only members read.
    Q_PROPERTY(LoadFailure *failure READ failure CONSTANT)
public:
    static constexpr int kPageSize = 20;

    explicit LatestNewsState(QObject *parent = nullptr);

    ArticleListModel *items() const { return m_items; }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_hasMore; }
    QString error() const { return m_error; }
    LoadFailure *failure() const { return m_failure; }
    /// The next page to ask for.
    int nextPage() const { return m_page; }

    /// With `reset`, the first page again; without, the next page unless one is loading or the last
    /// one was short. Completes when the answer has been applied (or dropped).
    QCoro::Task<> load(bool reset);
    Q_INVOKABLE void reload() { load(true); }
    Q_INVOKABLE void loadMore() { load(false); }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();

private:
    WpApiService m_api;
    ArticleListModel *m_items;
    int m_page = 1;
    bool m_loading = true;
    bool m_loadingMore = false;
    bool m_hasMore = true;
    QString m_error;
    LoadFailure *m_failure;
    quint64 m_generation = 0;
    bool m_started = false;
};
