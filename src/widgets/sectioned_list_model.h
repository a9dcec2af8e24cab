#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QQmlEngine>
#include <QVector>

/// Two lists shown as one, each after a row of its own for its section's title: the rows of one
/// ListView, so that a view of two long lists (the text and the voice channels) creates only the
/// delegates in sight. The sources' roles are forwarded by name, with `rowKind` ("section" or
/// "row") and `section` (0 or 1) beside them; a source's changes are forwarded as they come.
class SectionedListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *first READ first WRITE setFirst NOTIFY sourcesChanged)
    Q_PROPERTY(QAbstractItemModel *second READ second WRITE setSecond NOTIFY sourcesChanged)
public:
    explicit SectionedListModel(QObject *parent = nullptr);

    QAbstractItemModel *first() const { return m_sources[0]; }
    void setFirst(QAbstractItemModel *model) { setSource(0, model); }
    QAbstractItemModel *second() const { return m_sources[1]; }
    void setSecond(QAbstractItemModel *model) { setSource(1, model); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return m_roleNames; }

signals:
    void sourcesChanged();

private:
    enum : int { RowKindRole = Qt::UserRole + 1, SectionRole, FirstForwardedRole };
    static constexpr int kSections = 2;

    void setSource(int section, QAbstractItemModel *model);
    void rebuildRoles();
    int sourceRows(int section) const;
    /// The row of a source's row `row` here (its section row counts).
    int offset(int section) const;
    void connectSource(int section);

    QPointer<QAbstractItemModel> m_sources[kSections];
    QVector<QMetaObject::Connection> m_connections;
    QHash<int, QByteArray> m_roleNames;
    /// Our role → the source role of that name, per section (absent: the source has none).
    QHash<int, int> m_sourceRole[kSections];
};
