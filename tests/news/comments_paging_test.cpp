#include "content_catalog.h"
#include "news/comments/discuz_comments_panel_state.h"
#include "services/site_route_prefixes.h"
#include "services/transient_notifications.h"
#include "support/test_support.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

using SiteRoutePrefix::kWp;

constexpr int kPost = 777;
constexpr int kFirstId = 1001;
constexpr int kComments = 450; // five pages of the site's 100

/// A chain of replies ten deep across the five pages, each answering the one before.
const QList<int> kChain = {1020, 1060, 1120, 1160, 1220, 1260, 1320, 1360, 1420, 1440};

/// 450 comments a minute apart, ids 1001 to 1450, oldest first, all top-level but these replies:
/// 1250 (page 3) answers 1003 (page 1), 1010 (page 1), dated as imported before its parent, answers
/// 1380 (page 4), and the chain above.
QList<AddedComment> discussion() {
    const QDateTime first(QDate(2026, 3, 1), QTime(8, 0));
    QList<AddedComment> comments;
    for (int n = 0; n < kComments; ++n) {
        const int id = kFirstId + n;
        const qsizetype link = kChain.indexOf(id);
        const int parent = id == 1250 ? 1003 : id == 1010 ? 1380 : link > 0 ? kChain[link - 1] : 0;
        comments.append(
            {id, parent, first.addSecs(60 * n).toString(Qt::ISODate), QStringLiteral("Avis %1").arg(id)});
    }
    return comments;
}

class CommentsPagingTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }
    void SetUp() override {
        SiteTest::SetUp();
        addComments(*site, kPost, discussion());
        // Replies of the comments route wait while the test holds them.
        site->decorate([this](const SiteRequest &request, SiteReply &reply) {
            if (request.path == kWp + "/comments" && hold)
                reply.heldBy(hold);
        });
        panel = std::make_unique<DiscuzCommentsPanelState>();
        tester = std::make_unique<QAbstractItemModelTester>(
            panel->threads(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        panel->setApi(&api);
        panel->setPostId(kPost);
        panel->componentComplete();
        panel->setCommentsFuture(CommentsLoad::start(api.service(), kPost, panel.get()));
        ASSERT_TRUE(waitUntil([&] { return panel->listState() != LoadState::Loading; }));
    }

    QStringList pagesAsked() const {
        QStringList pages;
        for (const SiteRequest &request : site->requestsTo(kWp + "/comments"))
            pages.append(request.queryValue("page"));
        return pages;
    }
    /// Each row's comment id and depth, "1003:0".
    QStringList rows() const {
        QStringList shown;
        for (const CommentThreadModel::Row &row : panel->threads()->rows())
            shown.append(QStringLiteral("%1:%2").arg(row.comment.id).arg(row.depth));
        return shown;
    }
    qsizetype rowOf(qint64 id) const {
        const auto &all = panel->threads()->rows();
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (all[i].comment.id == id)
                return i;
        }
        return -1;
    }
    CommentsLoad *load() const { return panel->commentsFuture(); }

    SiteApi api;
    std::shared_ptr<SiteHold> hold;
    std::unique_ptr<DiscuzCommentsPanelState> panel;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(CommentsPagingTest, TheFirstPageComesAloneThenTheNextOnesTogetherUntilEveryCommentIsShown) {
    // The first page, and the site's count of them all.
    EXPECT_EQ(pagesAsked(), QStringList{"1"});
    EXPECT_EQ(panel->commentCount(), kComments);
    EXPECT_EQ(panel->threads()->rowCount(), 99) << "1010 waits for its parent";
    EXPECT_EQ(rowOf(1010), -1);
    EXPECT_TRUE(panel->hasMore());

    // "Voir plus de commentaires": pages 2 to 4 leave together, before any of them is answered.
    hold = std::make_shared<SiteHold>();
    QSignalSpy resets(panel->threads(), &QAbstractItemModel::modelReset);
    panel->loadMore();
    EXPECT_TRUE(panel->loadingMore());
    ASSERT_TRUE(waitUntil([&] { return pagesAsked().size() == 4; }));
    const QStringList together = pagesAsked().mid(1);
    EXPECT_EQ(QSet<QString>(together.begin(), together.end()), QSet<QString>({"2", "3", "4"}));
    EXPECT_EQ(panel->threads()->rowCount(), 99);
    panel->loadMore(); // nothing more while they are read
    hold->release();
    hold.reset();
    ASSERT_TRUE(waitUntil([&] { return !panel->loadingMore(); }));
    EXPECT_EQ(pagesAsked().size(), 4);
    EXPECT_EQ(panel->threads()->rowCount(), 400) << "1010 found its parent on page 4";
    // A reply of page 3 in its thread on page 1; an early reply under a parent that came later.
    EXPECT_EQ(rowOf(1250), rowOf(1003) + 1);
    EXPECT_EQ(rows()[rowOf(1250)], "1250:1");
    EXPECT_EQ(rowOf(1010), rowOf(1380) + 1);
    EXPECT_EQ(rows()[rowOf(1010)], "1010:1");
    EXPECT_EQ(resets.count(), 0) << "the tiles shown stay";
    EXPECT_TRUE(panel->hasMore());

    // The last page: then nothing is left, oldest first to the newest.
    runSync(load()->loadMoreFlow());
    EXPECT_EQ(pagesAsked().last(), "5");
    EXPECT_FALSE(panel->hasMore());
    EXPECT_EQ(panel->threads()->rowCount(), kComments);
    EXPECT_EQ(rows().last(), QStringLiteral("%1:0").arg(kFirstId + kComments - 1));
    // The chain, each reply under the one it answers, down to the tenth level.
    for (qsizetype depth = 1; depth < kChain.size(); ++depth) {
        EXPECT_EQ(rowOf(kChain[depth]), rowOf(kChain[depth - 1]) + 1);
        EXPECT_EQ(rows()[rowOf(kChain[depth])], QStringLiteral("%1:%2").arg(kChain[depth]).arg(depth));
    }
    EXPECT_EQ(panel->commentCount(), kComments);
    runSync(load()->loadMoreFlow());
    EXPECT_EQ(pagesAsked().size(), 5);
}

TEST_F(CommentsPagingTest, AFailedPageKeepsWhatWasReadAndTheNextAskGoesOn) {
    site->scriptOnce("GET", kWp + "/comments", SiteReply::rawJson("<html>panne</html>", 500));
    runSync(load()->loadMoreFlow());
    EXPECT_FALSE(panel->loadingMore());
    ASSERT_TRUE(panel->hasMore());
    EXPECT_EQ(TransientNotifications::instance().text(),
              "Erreur commentaires: Le site est indisponible (500). Réessayez plus tard.");
    // Whichever of the three pages failed, those before it are shown and the others are asked again.
    const int read = load()->pagesRead();
    EXPECT_LT(read, 4);
    EXPECT_EQ(load()->comments().size(), read * 100);
    while (panel->hasMore())
        runSync(load()->loadMoreFlow());
    EXPECT_EQ(load()->comments().size(), kComments);
    EXPECT_EQ(panel->threads()->rowCount(), kComments);
}

TEST_F(CommentsPagingTest, AReloadReadsAsFarAsTheMemberHadRead) {
    runSync(load()->loadMoreFlow());
    ASSERT_EQ(load()->pagesRead(), 4);
    site->clearRequests();
    // As the article page does after a post: a new load, as far as the last one went.
    panel->setCommentsFuture(CommentsLoad::start(api.service(), kPost, panel.get(), load()->pagesRead()));
    ASSERT_TRUE(waitUntil([&] { return load()->pagesRead() == 4 && !panel->loadingMore(); }));
    EXPECT_EQ(pagesAsked().first(), "1");
    EXPECT_EQ(pagesAsked().size(), 4);
    EXPECT_EQ(panel->threads()->rowCount(), 400);
}

} // namespace
