#pragma once

#include "models/geek_event.h"
#include "models/keyed_list_model.h"

#include <QList>
#include <QQmlEngine>

/// The agenda's events as the events rail shows them. Roles: `event` (the GeekEvent as one
/// QVariant), `title`, `imageUrl`, `dayLabel`, `monthLabel` (both empty without a readable start),
/// `categoryText` (trimmed, upper-cased), `placeText`, `priceText` (empty: no price line).
class GeekEventListModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        EventRole = Qt::UserRole + 1,
        TitleRole,
        ImageUrlRole,
        DayLabelRole,
        MonthLabelRole,
        CategoryTextRole,
        PlaceTextRole,
        PriceTextRole
    };

    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_events.size()); }
    const QList<GeekEvent> &events() const { return m_events; }
    void setEvents(QList<GeekEvent> events);

signals:
    void countChanged();

private:
    QList<GeekEvent> m_events;
};
