#pragma once

#include "models/keyed_list_model.h"

#include <QJsonObject>
#include <QList>
#include <QQmlEngine>

/// The drawer's categories: the site's list in the drawer's order, kept to those that match the
/// query. Roles: `categoryId`, `name` (trimmed), `label` (trimmed, upper-cased), `countText`,
/// `critique` (the name holds "critique": the review icon).
class HomeCategoriesModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the home page's state")
    Q_PROPERTY(int count READ count NOTIFY changed)
    /// The site gave no category (or the load failed).
    Q_PROPERTY(bool noCategories READ noCategories NOTIFY changed)
public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, LabelRole, CountTextRole, CritiqueRole };

    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_shown.size()); }
    bool noCategories() const { return m_all.isEmpty(); }
    void setCategories(QList<QJsonObject> categories);
    /// The query, trimmed and lower-cased by the caller.
    void setQuery(const QString &query);

signals:
    void changed();

private:
    void update();

    QList<QJsonObject> m_all;
    QList<QJsonObject> m_shown;
    QString m_query;
};
