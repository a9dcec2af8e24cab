/*
 * Checks how WordPress comment JSON becomes an ArticleComment and how a flat list of comments
 * becomes a tree of CommentThread nodes. JSON literals pass through parse() into fromJson(), while
 * the tree cases build their records directly with comment(). The built tree goes back through
 * shape(), so a case states its expected tree as one short string. The last test avoids shape()
 * and follows a very long reply chain with a loop.
 */
#include "models/article_comment.h"
#include "utils/app_error.h"
#include "utils/json_utils.h"

#include <QJsonArray>
#include <functional>
#include <gtest/gtest.h>

namespace {

QJsonObject parse(const char *json) {
    return Json::decode(QByteArray(json)).toObject();
}

// Sets only the fields that place a comment in the tree. The cases pass ISO timestamps or single
// letters as dates.
ArticleComment comment(qint64 id, qint64 parent, const char *date) {
    ArticleComment c;
    c.id = id;
    c.parent = parent;
    c.date = QString::fromLatin1(date);
    return c;
}

// The tree as text: "id(child,child)" for each thread, in order.
QString shape(const QList<CommentThread> &threads) {
    QStringList parts;
    for (const CommentThread &thread : threads) {
        QString part = QString::number(thread.comment.id);
        // Recurses into the replies: thread 1 with replies 3 and 4, where 3 has reply 5, gives
        // "1(3(5),4)". The recursion is as deep as the tree, so keep it to small trees.
        if (!thread.children.isEmpty())
            part += QLatin1Char('(') + shape(thread.children) + QLatin1Char(')');
        parts.append(part);
    }
    return parts.join(QLatin1Char(','));
}

TEST(ArticleComment, ReadsAWordPressComment) {
    const ArticleComment c = ArticleComment::fromJson(parse(R"({
        "id": 301, "post": 412, "parent": 300, "author": 0, "author_name": "  Lucas  ",
        "author_url": "", "date": "2026-03-08T09:15:00", "date_gmt": "2026-03-08T08:15:00",
        "content": {"rendered": "<p>D&#8217;accord&nbsp;! C&rsquo;est <em>le</em> jeu de l&rsquo;ann&eacute;e.</p>\n"},
        "link": "https://zentrovia.local/test-elden-ring/#comment-301", "status": "approved", "type": "comment",
        "author_avatar_urls": {"24": "https://secure.gravatar.com/avatar/x?s=24", "48": " https://secure.gravatar.com/avatar/x?s=48 "}})"));
    EXPECT_EQ(c.id, 301);
    EXPECT_EQ(c.parent, 300);
    EXPECT_EQ(c.authorName, QStringLiteral("Lucas"));
    // Of the sizes 24 and 48 the larger is taken, with the spaces around its address trimmed.
    EXPECT_EQ(c.avatarUrl, QStringLiteral("https://secure.gravatar.com/avatar/x?s=48"));
    EXPECT_EQ(c.date, QStringLiteral("2026-03-08T09:15:00"));
    // Tags go, entities are decoded and the newline after the paragraph is trimmed.
    EXPECT_EQ(c.content, QStringLiteral("D\u2019accord ! C\u2019est le jeu de l\u2019année."));
}

TEST(ArticleComment, LenientDefaults) {
    // A missing, a blank and a null name lead to the same placeholder, and missing members give
    // zero or empty text, not an error.
    for (const char *json : {R"({})", R"({"author_name": "   "})", R"({"author_name": null})"}) {
        const ArticleComment c = ArticleComment::fromJson(parse(json));
        EXPECT_EQ(c.authorName, QStringLiteral("Membre")) << json;
        EXPECT_EQ(c.id, 0);
        EXPECT_EQ(c.parent, 0);
        EXPECT_TRUE(c.avatarUrl.isEmpty());
        EXPECT_TRUE(c.content.isEmpty());
    }
    // A fraction is cut, not rounded: 9.7 reads as 9.
    EXPECT_EQ(ArticleComment::fromJson(parse(R"({"id": 9.7, "parent": 2.2})")).id, 9);
    // The avatar is not remapped.
    EXPECT_EQ(
        ArticleComment::fromJson(parse(R"({"author_avatar_urls": {"96": "http://zentrovia.local/a.png"}})"))
            .avatarUrl,
        QStringLiteral("http://zentrovia.local/a.png"));
}

// A missing member has a default, but one of the wrong type throws: a numeric id in quotes is
// refused, although a fractional number is accepted.
TEST(ArticleComment, TypeErrors) {
    for (const char *json : {R"({"id": "301"})", R"({"parent": true})", R"({"content": "texte"})"})
        EXPECT_THROW(ArticleComment::fromJson(parse(json)), AppError) << json;
}

struct TreeCase {
    // Printed on failure and also turned into the test's name, so it must stay distinct once its
    // punctuation is replaced.
    const char *name;
    QList<ArticleComment> comments;
    // Expected tree in the notation of shape(); an empty string stands for no threads.
    const char *shape;
};

class BuildTreeTest : public ::testing::TestWithParam<TreeCase> {};

TEST_P(BuildTreeTest, Shape) {
    EXPECT_EQ(shape(CommentThread::buildTree(GetParam().comments)).toStdString(), GetParam().shape)
        << GetParam().name;
}

// In the first case 2 (09:00) comes before 1 (10:00), and under 1 reply 3 (11:00) comes before 4
// (12:00) despite the input order. Parent 0 means top level, which is why a comment whose own id
// is 0 must not collect the top level as its replies. With the duplicate id 5, the top-level one
// takes both replies and its twin does not repeat them. A reply to -1 is left out, while -1 itself
// stays.
INSTANTIATE_TEST_SUITE_P(
    Trees, BuildTreeTest,
    ::testing::Values(
        TreeCase{"replies sorted by date under their parent",
                 {comment(1, 0, "2026-03-08T10:00:00"), comment(4, 1, "2026-03-08T12:00:00"),
                  comment(2, 0, "2026-03-08T09:00:00"), comment(3, 1, "2026-03-08T11:00:00"),
                  comment(5, 3, "2026-03-08T11:30:00")},
                 "2,1(3(5),4)"},
        TreeCase{"equal dates keep the input order",
                 {comment(8, 0, "2026-03-08T10:00:00"), comment(7, 0, "2026-03-08T10:00:00")},
                 "8,7"},
        TreeCase{"an orphan reply is left out with its replies",
                 {comment(1, 0, "a"), comment(2, 99, "b"), comment(3, 2, "c"), comment(4, 1, "d")},
                 "1(4)"},
        // Inputs that would loop without end: none of them may hang or overflow.
        TreeCase{"a comment without id among the top level", {comment(0, 0, "a"), comment(1, 0, "b")}, "0,1"},
        TreeCase{"a comment that answers itself", {comment(1, 0, "a"), comment(2, 2, "b")}, "1"},
        TreeCase{"a loop of parents away from the top",
                 {comment(1, 0, "a"), comment(2, 3, "b"), comment(3, 2, "c")},
                 "1"},
        TreeCase{"a duplicate id answering its twin",
                 {comment(5, 0, "a"), comment(5, 5, "b"), comment(6, 5, "c")},
                 "5(5,6)"},
        TreeCase{"negative ids and parents", {comment(-1, 0, "a"), comment(2, -1, "b")}, "-1"},
        TreeCase{"no comments", {}, ""}),
    [](const auto &info) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, so "no
        // comments" becomes "no_comments".
        std::string name = info.param.name;
        for (char &c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(BuildTree, LongReplyChainIsBuiltAndReleasedWithoutRecursion) {
    QList<ArticleComment> chain;
    constexpr int kDepth = 100000;
    // Comment i answers i - 1. Comment 1 therefore has parent 0 and is the single root, with
    // 99,999 levels below it.
    for (int i = 1; i <= kDepth; ++i)
        chain.append(comment(i, i - 1, "2026-03-08T10:00:00"));
    const QList<CommentThread> roots = CommentThread::buildTree(chain);
    ASSERT_EQ(roots.size(), 1);
    int depth = 1;
    const CommentThread *node = &roots.first();
    // A loop, because recursing through this many levels could exhaust the stack before the tree
    // itself is judged.
    while (!node->children.isEmpty()) {
        ASSERT_EQ(node->children.size(), 1);
        node = &node->children.first();
        ++depth;
    }
    EXPECT_EQ(depth, kDepth);
    EXPECT_EQ(node->comment.id, kDepth);

    // A copy shares the tree; each owner may go first.
    QList<CommentThread> copy = roots;
    // The swap hands the copy's share to a temporary that dies at the end of this statement, so
    // the copy lets go while roots still holds the tree. The final release comes when roots leaves
    // scope.
    QList<CommentThread>{}.swap(copy);
    EXPECT_EQ(roots.first().children.size(), 1);
}

} // namespace
