/*
 * Exposes agenda events to QML as rows of ready-made display texts. setEvents() merges a new list
 * into m_events with the event id as key, and data() works the texts out from the stored event
 * when a view asks.
 */
#include "news/home/geek_event_list_model.h"

#include "models/home_rules.h"

int GeekEventListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_events.size());
}

QVariant GeekEventListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_events.size())
        return {};
    const GeekEvent &e = m_events[index.row()];
    switch (role) {
    case EventRole:
        return QVariant::fromValue(e);
    case TitleRole:
        return e.title;
    case ImageUrlRole:
        return e.imageUrl.trimmed();
    case DayLabelRole:
        return e.dayLabel();
    case MonthLabelRole:
        return e.monthLabel();
    case CategoryTextRole:
        return e.categoryName.trimmed().toUpper();
    case PlaceTextRole:
        return HomeRules::eventPlaceText(e);
    case PriceTextRole:
        return HomeRules::eventPriceText(e);
    default:
        return {};
    }
}

QHash<int, QByteArray> GeekEventListModel::roleNames() const {
    return {{EventRole, "event"},         {TitleRole, "title"},           {ImageUrlRole, "imageUrl"},
            {DayLabelRole, "dayLabel"},   {MonthLabelRole, "monthLabel"}, {CategoryTextRole, "categoryText"},
            {PlaceTextRole, "placeText"}, {PriceTextRole, "priceText"}};
}

void GeekEventListModel::setEvents(QList<GeekEvent> events) {
    // Measured before applyRows() because m_events changes there. Going from 3 events to 3 others
    // may alter rows but sends no countChanged; going from 3 to 4 sends it once the rows are in
    // place.
    const bool countChanges = events.size() != m_events.size();
    applyRows(m_events, events, [](const GeekEvent &row) { return row.id; });
    if (countChanges)
        emit countChanged();
}
