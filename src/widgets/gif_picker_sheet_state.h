#pragma once

#include "models/gif_search_item.h"
#include "services/gif_search.h"

#include <QAbstractListModel>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>

/// The GIFs of one search, one row per result in the order received.
class GifResultsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by GifPickerSheetState")
public:
    enum Role {
        UrlRole = Qt::UserRole + 1, ///< the URL as the item gives it: what a tap returns
        SourceRole,                 ///< the picture to show: remapped, "" when it cannot be fetched
    };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setItems(const QList<GifSearchItem> &items);
    /// The URL of an item: `url`, else `preview_url` when `url` is missing, else "".
    static QString itemUrl(const GifSearchItem &item);

private:
    struct Row {
        QString url;
        QString source;
    };
    QList<Row> m_rows;
};

/// The GIF sheet's state: the results of its search (`GifSearch`), the spinner and the error text. It
/// searches the empty query when it is created. Only the answer to the latest search is shown: an
/// earlier one that arrives later is dropped.
class GifPickerSheetState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(GifResultsModel *results READ results CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    /// The failure of the latest search, "" when it succeeded.
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
public:
    explicit GifPickerSheetState(QObject *parent = nullptr);

    GifResultsModel *results() { return &m_results; }
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    bool empty() const { return m_results.rowCount() == 0; }

    /// Searches the query as typed (blanks kept).
    Q_INVOKABLE void search(const QString &query);

    void classBegin() override {}
    void componentComplete() override { search(QString()); }

signals:
    void changed();

private:
    void show(const QList<GifSearchItem> &items, const QString &failure);

    GifSearch m_search;
    GifResultsModel m_results;
    bool m_loading = true;
    QString m_error;
};
