#pragma once

#include "news/home/article_list_model.h"
#include "services/wp_api_service.h"
#include "widgets/load_failure.h"
#include "widgets/load_state.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>

/// One category's page: its 20 latest articles (category 0: the whole site's), loaded when the page
/// is made and again on pull-to-refresh; the newest load decides.
class CategoryArticlesState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(double categoryId READ categoryIdNumber WRITE setCategoryId NOTIFY categoryChanged)
    Q_PROPERTY(QString categoryName READ categoryName WRITE setCategoryName NOTIFY categoryChanged)
    Q_PROPERTY(LoadState::Value status READ status NOTIFY changed)
    /// "Impossible de charger <name>.\n" and the printed error, after a failed load.
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    /// The failed load's failure, for the sign-in action of a site that lets only members read.
    Q_PROPERTY(LoadFailure *failure READ failure CONSTANT)
    Q_PROPERTY(ArticleListModel *articles READ articles CONSTANT)
public:
    static constexpr int kCount = 20;

    explicit CategoryArticlesState(QObject *parent = nullptr);

    double categoryIdNumber() const { return double(m_categoryId); }
    void setCategoryId(double id);
    QString categoryName() const { return m_categoryName; }
    void setCategoryName(const QString &name);
    LoadState::Value status() const { return m_status; }
    QString failureText() const;
    ArticleListModel *articles() const { return m_articles; }
    LoadFailure *failure() const { return m_failure; }

    /// A new load of the same request; completes when it has been applied.
    QCoro::Task<> reload();
    Q_INVOKABLE void refresh() { reload(); }
    /// Pushes the article page of a row.
    Q_INVOKABLE void openArticle(int row) { m_articles->openArticle(row); }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void categoryChanged();
    void changed();

private:
    WpApiService m_api;
    qint64 m_categoryId = 0;
    QString m_categoryName;
    LoadState::Value m_status = LoadState::Loading;
    QString m_error;
    ArticleListModel *m_articles;
    LoadFailure *m_failure;
    quint64 m_generation = 0;
    bool m_started = false;
};
