#pragma once

#include "news/home/article_list_model.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

/// The news grid's page: `items` are all its articles, `pageItems` those of the page shown
/// (`perPage` a page, from page 0). A new list of another length goes back to page 0; one of the
/// same length keeps the page and shows the new articles at those positions.
class HomeNewsGridState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ArticleListModel *items READ items WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(int perPage READ perPage WRITE setPerPage NOTIFY pageChanged)
    Q_PROPERTY(int page READ page NOTIFY pageChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY pageChanged)
    Q_PROPERTY(QString pageLabel READ pageLabel NOTIFY pageChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY pageChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY pageChanged)
    Q_PROPERTY(ArticleListModel *pageItems READ pageItems CONSTANT)
public:
    explicit HomeNewsGridState(QObject *parent = nullptr);

    ArticleListModel *items() const { return m_items; }
    void setItems(ArticleListModel *items);
    int perPage() const { return m_perPage; }
    void setPerPage(int perPage);
    int page() const { return m_page; }
    int pageCount() const;
    QString pageLabel() const;
    bool canGoBack() const { return m_page > 0; }
    bool canGoForward() const { return m_page < pageCount() - 1; }
    ArticleListModel *pageItems() const { return m_pageItems; }

    Q_INVOKABLE void previousPage();
    Q_INVOKABLE void nextPage();

signals:
    void itemsChanged();
    void pageChanged();

private:
    int itemCount() const { return m_items ? m_items->count() : 0; }
    void itemsUpdated();
    void showPage();

    QPointer<ArticleListModel> m_items;
    ArticleListModel *m_pageItems;
    int m_perPage = 6;
    int m_page = 0;
    int m_seenCount = 0;
};
