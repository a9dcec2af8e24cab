/*
 * Filters the site's categories by a search query and serves the matches as rows. m_all keeps the
 * full list and m_shown the filtered one; setCategories() and setQuery() change an input and then
 * call update(), which brings m_shown in line. The rows stay JSON objects, read afresh by data().
 */
#include "news/home/home_categories_model.h"

#include "models/home_rules.h"
#include "utils/json_utils.h"

int HomeCategoriesModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant HomeCategoriesModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const QJsonObject &c = m_shown[index.row()];
    const QString name = Json::text(c.value(QStringLiteral("name")));
    switch (role) {
    case IdRole:
        return double(HomeRules::categoryNumber(c.value(QStringLiteral("id"))));
    case NameRole:
        return name.trimmed();
    case LabelRole:
        return name.trimmed().toUpper();
    case CountTextRole:
        return QString::number(HomeRules::categoryNumber(c.value(QStringLiteral("count"))));
    case CritiqueRole:
        // Matches part of a longer name in either case: "Critiques Jeux" gives true.
        return name.toLower().contains(QLatin1String("critique"));
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeCategoriesModel::roleNames() const {
    return {{IdRole, "categoryId"},
            {NameRole, "name"},
            {LabelRole, "label"},
            {CountTextRole, "countText"},
            {CritiqueRole, "critique"}};
}

void HomeCategoriesModel::setCategories(QList<QJsonObject> categories) {
    m_all = std::move(categories);
    update();
}

void HomeCategoriesModel::setQuery(const QString &query) {
    if (query == m_query)
        return;
    m_query = query;
    update();
}

void HomeCategoriesModel::update() {
    // By difference: typing in the search field keeps the delegates of the categories that stay.
    applyRows(m_shown, HomeRules::drawerCategories(m_all, m_query), [](const QJsonObject &category) {
        return HomeRules::categoryNumber(category.value(QStringLiteral("id")));
    });
    // Sent even if the row count stays the same, because noCategories depends on m_all: when a
    // first list arrives and the query matches none of it, count stays 0 but noCategories turns
    // false.
    emit changed();
}
