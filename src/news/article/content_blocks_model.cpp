/*
 * Turns an article body into list rows, cutting a short body on the calling thread and a long one
 * on a worker. Both routes use the same cutting function and end in the same replacement step, the
 * one place where the rows change. A generation counter, raised each time blocks are set directly,
 * tells a finished worker whether its result is still wanted.
 */
#include "news/article/content_blocks_model.h"

#include "utils/background_work.h"

#include <QCoroFuture>
#include <QPointer>
#include <functional>

ContentBlocksModel::ContentBlocksModel(QObject *parent) : KeyedListModel(parent) {}

QList<ContentBlock> ContentBlocksModel::blocksOf(const QString &html) {
    return ArticleHtml::extractContentBlocks(ArticleHtml::sanitizeHtmlForMobile(html));
}

void ContentBlocksModel::setHtml(const QString &html) {
    if (html == m_html)
        return;
    // Stored before any cutting, so html() already gives the new body while a long one's rows are
    // still to come.
    m_html = html;
    if (html.size() <= BackgroundWork::kInlineMarkup) {
        setBlocks(blocksOf(html));
    } else {
        // The rows of another body go at once; this one's come when they are cut.
        setBlocks({});
        // Must follow setBlocks, which raises the generation: a number taken before it would make
        // this body's own result count as outdated.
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
    // Skips setBlocks, since this body's generation was already counted when it was set.
    replaceBlocks(blocks);
}

void ContentBlocksModel::setBlocks(const QList<ContentBlock> &blocks) {
    ++m_generation;
    replaceBlocks(blocks);
}

void ContentBlocksModel::replaceBlocks(const QList<ContentBlock> &blocks) {
    // Blocks have no key: the ones both bodies start and end with stay, the middle is replaced.
    const qsizetype before = m_blocks.size();
    applyRowsInPlace(m_blocks, blocks, std::equal_to<ContentBlock>());
    // Three blocks replaced by three others leave the count alone, so nothing is signalled here.
    if (m_blocks.size() != before)
        emit countChanged();
}

int ContentBlocksModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_blocks.size());
}

QVariant ContentBlocksModel::data(const QModelIndex &index, int role) const {
    // Rejects a row out of range, which at() below does not tolerate.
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
    // Tested before the kind, so an image block is "image" whatever its kind says.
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
