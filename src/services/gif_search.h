#pragma once

#include "models/gif_search_item.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

/// The searches of one GIF picker through the site's proxy of KLIPY. Only the answer to the latest
/// search is reported: an earlier one that arrives later is dropped, and so is every answer once the
/// search object is gone.
class GifSearch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// Searches the query as typed (blanks kept).
    void search(const QString &query);

signals:
    /// The latest search ended: its items, or (with no items) the failure as the member reads it.
    /// `failure` is "" when the search succeeded.
    void answered(const QList<GifSearchItem> &items, const QString &failure);

private:
    QCoro::Task<> run(QString query, quint64 sequence);

    quint64 m_latest = 0;
};
