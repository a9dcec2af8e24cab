#include "models/article_comment.h"

#include "models/record_json.h"
#include "utils/html_text.h"
#include "utils/json_utils.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QString kRecord = QStringLiteral("commentaire");

qint64 numberOrZero(const QJsonObject &json, const QString &key) {
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return 0;
    if (!value.isDouble())
        RecordJson::throwTypeError(kRecord, key);
    return Json::intOf(value);
}

} // namespace

ArticleComment ArticleComment::fromJson(const QJsonObject &json) {
    ArticleComment comment;
    comment.id = numberOrZero(json, QStringLiteral("id"));
    comment.parent = numberOrZero(json, QStringLiteral("parent"));

    comment.authorName = RecordJson::siteName(Json::text(json.value(QStringLiteral("author_name"))));
    if (comment.authorName.isEmpty())
        comment.authorName = QStringLiteral("Membre");

    const QJsonValue avatars = json.value(QStringLiteral("author_avatar_urls"));
    if (avatars.isObject()) {
        const QJsonObject sizes = avatars.toObject();
        for (const QString &size : {QStringLiteral("96"), QStringLiteral("48"), QStringLiteral("24")}) {
            const QJsonValue avatar = sizes.value(size);
            if (!avatar.isUndefined() && !avatar.isNull()) {
                comment.avatarUrl = Json::textOf(avatar).trimmed();
                break;
            }
        }
    }

    comment.date = Json::text(json.value(QStringLiteral("date")));

    const QJsonValue content = json.value(QStringLiteral("content"));
    if (!content.isUndefined() && !content.isNull()) {
        if (!content.isObject())
            RecordJson::throwTypeError(kRecord, QStringLiteral("content"));
        comment.content = HtmlText::strip(Json::text(content.toObject().value(QStringLiteral("rendered"))));
    }
    return comment;
}

CommentThread::CommentThread(ArticleComment comment, QList<CommentThread> children)
    : comment(std::move(comment)), children(std::move(children)) {}

CommentThread::~CommentThread() {
    if (children.isEmpty())
        return;
    std::vector<QList<CommentThread>> pending;
    pending.push_back(std::move(children));
    while (!pending.empty()) {
        QList<CommentThread> level = std::move(pending.back());
        pending.pop_back();
        // A level that another copy of the tree still shares is left to that copy.
        if (!level.isDetached())
            continue;
        for (CommentThread &thread : level) {
            if (!thread.children.isEmpty())
                pending.push_back(std::move(thread.children));
        }
        // `level` goes here, its threads without replies of their own.
    }
}

QList<CommentThread> CommentThread::buildTree(const QList<ArticleComment> &comments) {
    QHash<qint64, QList<qsizetype>> byParent;
    for (qsizetype i = 0; i < comments.size(); ++i)
        byParent[comments[i].parent].append(i);
    for (QList<qsizetype> &group : byParent) {
        std::stable_sort(group.begin(), group.end(),
                         [&](qsizetype a, qsizetype b) { return comments[a].date < comments[b].date; });
    }

    // Depth-first on an explicit stack, so a long chain of replies cannot exhaust the call stack.
    // A group of replies is handed out once, to the first comment that carries its parent id: each
    // comment then appears at most once, which ends any loop of parents (a comment whose id is 0
    // would otherwise find itself among the top-level group, and duplicate ids among their own
    // replies).
    struct Frame {
        qsizetype index;
        QList<qsizetype> replies;
        qsizetype next = 0;
        QList<CommentThread> built;
    };
    QSet<qint64> expanded;
    std::vector<Frame> stack;
    auto open = [&](qsizetype index) {
        Frame frame{index, {}, 0, {}};
        const qint64 id = comments[index].id;
        if (id >= 1 && !expanded.contains(id)) {
            expanded.insert(id);
            frame.replies = byParent.value(id);
        }
        stack.push_back(std::move(frame));
    };

    QList<CommentThread> roots;
    for (const qsizetype root : byParent.value(0)) {
        open(root);
        while (!stack.empty()) {
            Frame &top = stack.back();
            if (top.next < top.replies.size()) {
                const qsizetype reply = top.replies[top.next++];
                open(reply);
                continue;
            }
            CommentThread thread{comments[top.index], std::move(top.built)};
            stack.pop_back();
            if (stack.empty())
                roots.append(std::move(thread));
            else
                stack.back().built.append(std::move(thread));
        }
    }
    return roots;
}
