#include "news/article/content_blocks_model.h"

#include "utils/background_work.h"

#include <QCoroFuture>
#include <QPointer>

ContentBlocksModel::ContentBlocksModel(QObject *parent) : QAbstractListModel(parent) {}

QList<ContentBlock> ContentBlocksModel::blocksOf(const QString &html) {
    return ArticleHtml::extractContentBlocks(ArticleHtml::sanitizeHtmlForMobile(html));
}

void ContentBlocksModel::setHtml(const QString &html) {
    if (html == m_html)
        return;
    m_html = html;
    if (html.size() <= BackgroundWork::kInlineMarkup) {
        setBlocks(blocksOf(html));
    } else {
        // The rows of another body go at once; this one's come when they are cut.
        setBlocks({});
        cutInBackground(m_generation, html);
    }
    emit htmlChanged();
}

QCoro::Task<> ContentBlocksModel::cutInBackground(int generation, QString html) {
    QPointer<ContentBlocksModel> self(this);
    // Named, not a temporary of the co_await: GCC 12 destroys those twice.
    const QFuture<QList<ContentBlock>> work = BackgroundWork::run([html] { return blocksOf(html); });
    const QList<ContentBlock> blocks = co_await work;
    if (!self || generation != m_generation)
        co_return; // gone, or newer blocks took over
    replaceBlocks(blocks);
}

void ContentBlocksModel::setBlocks(const QList<ContentBlock> &blocks) {
    ++m_generation;
    replaceBlocks(blocks);
}

void ContentBlocksModel::replaceBlocks(const QList<ContentBlock> &blocks) {
    // Keep the rows both lists start and end with; replace the middle.
    qsizetype head = 0;
    const qsizetype shorter = std::min(blocks.size(), m_blocks.size());
    while (head < shorter && blocks[head] == m_blocks[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && blocks[blocks.size() - 1 - tail] == m_blocks[m_blocks.size() - 1 - tail])
        ++tail;
    const qsizetype oldMiddle = m_blocks.size() - head - tail;
    const qsizetype newMiddle = blocks.size() - head - tail;
    if (oldMiddle == 0 && newMiddle == 0)
        return;
    // Rows present in both middles change in place; the rest are removed or inserted.
    const qsizetype common = std::min(oldMiddle, newMiddle);
    for (qsizetype i = 0; i < common; ++i)
        m_blocks[head + i] = blocks[head + i];
    if (common > 0)
        emit dataChanged(index(int(head)), index(int(head + common - 1)));
    if (oldMiddle > common) {
        beginRemoveRows({}, int(head + common), int(head + oldMiddle - 1));
        m_blocks.remove(head + common, oldMiddle - common);
        endRemoveRows();
    } else if (newMiddle > common) {
        beginInsertRows({}, int(head + common), int(head + newMiddle - 1));
        m_blocks.insert(head + common, newMiddle - common, ContentBlock());
        for (qsizetype i = common; i < newMiddle; ++i)
            m_blocks[head + i] = blocks[head + i];
        endInsertRows();
    }
    if (oldMiddle != newMiddle)
        emit countChanged();
}

int ContentBlocksModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_blocks.size());
}

QVariant ContentBlocksModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ContentBlock &block = m_blocks.at(index.row());
    switch (role) {
    case KindRole:
        return kindName(block);
    case Qt::DisplayRole:
    case TextRole:
        return block.text;
    case ImageUrlRole:
        return block.imageUrl;
    case IsImageRole:
        return block.isImage();
    default:
        return {};
    }
}

QHash<int, QByteArray> ContentBlocksModel::roleNames() const {
    return {{KindRole, "kind"}, {TextRole, "text"}, {ImageUrlRole, "imageUrl"}, {IsImageRole, "isImage"}};
}

QString ContentBlocksModel::kindName(const ContentBlock &block) {
    if (block.isImage())
        return QStringLiteral("image");
    switch (block.kind) {
    case ContentBlockKind::Heading:
        return QStringLiteral("heading");
    case ContentBlockKind::ListItem:
        return QStringLiteral("listItem");
    case ContentBlockKind::Quote:
        return QStringLiteral("quote");
    case ContentBlockKind::Paragraph:
        break;
    }
    return QStringLiteral("paragraph");
}
