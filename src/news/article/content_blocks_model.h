#pragma once

#include "models/keyed_list_model.h"
#include "utils/article_html.h"

#include <QCoroTask>
#include <QQmlEngine>

/// The content blocks of an article body as a list for the article page's ListView, one row per
/// block, in document order. Setting the same blocks again changes no row; new blocks replace only
/// the rows that differ.
class ContentBlocksModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    /// The body's HTML: sanitised and cut into blocks when set (the reader's whole rule); a long body
    /// on a worker, the newest one winning.
    Q_PROPERTY(QString html READ html WRITE setHtml NOTIFY htmlChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        KindRole = Qt::UserRole + 1, ///< "heading", "paragraph", "listItem", "quote" or "image"
        TextRole,
        ImageUrlRole,
        IsImageRole,
    };
    Q_ENUM(Role)

    explicit ContentBlocksModel(QObject *parent = nullptr);

    QString html() const { return m_html; }
    void setHtml(const QString &html);
    const QList<ContentBlock> &blocks() const { return m_blocks; }
    /// Replaces the blocks; a body still being cut from an earlier `setHtml` no longer comes in.
    void setBlocks(const QList<ContentBlock> &blocks);

    /// The blocks of an article body: what `setHtml` shows of it.
    static QList<ContentBlock> blocksOf(const QString &html);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// The delegate kind of a block: its kind's name, or "image".
    static QString kindName(const ContentBlock &block);

signals:
    void htmlChanged();
    void countChanged();

private:
    void replaceBlocks(const QList<ContentBlock> &blocks);
    QCoro::Task<> cutInBackground(int generation, QString html);

    int m_generation = 0;
    QString m_html;
    QList<ContentBlock> m_blocks;
};
