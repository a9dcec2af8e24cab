#include "messenger/channel/text_channel_pane_state.h"
#include "services/app_activity.h"
#include "services/messenger_local_cache.h"
#include "services/messenger_route_fixture.h"
#include "services/transient_notifications.h"
#include "support/cpu_time.h"
#include "ui_support/qml_view.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

const qint64 kChannel = 10; // "général" of the demo server, whose owner camille (1) is signed in

QJsonObject message(qint64 id, const QString &content, QJsonObject extra = {}) {
    extra.insert("id", id);
    extra.insert("content", content);
    extra.insert("user_id", 2);
    extra.insert("display_name", "Lucas");
    extra.insert("created_at", "2026-12-15 19:00:00");
    return extra;
}

QJsonObject payload(const QJsonArray &messages, const QJsonArray &pinned = {},
                    QJsonValue canPin = QJsonValue()) {
    QJsonObject object{{"messages", messages}, {"pinned_messages", pinned}};
    if (!canPin.isUndefined())
        object.insert("can_pin", canPin);
    return object;
}

class TextChannelPaneTest : public MessengerRouteTest {
protected:
    void SetUp() override {
        MessengerRouteTest::SetUp();
        TextChannelPaneState::setRefreshIntervalForTesting(TextChannelPaneState::kRefreshMs);
        QObject::connect(&TransientNotifications::instance(), &TransientNotifications::changed, &context,
                         [this] {
                             if (TransientNotifications::instance().visible())
                                 shown.append(TransientNotifications::instance().text());
                         });
    }
    void TearDown() override {
        AppActivity::instance().setForeground(true);
        TextChannelPaneState::setRefreshIntervalForTesting(TextChannelPaneState::kRefreshMs);
        MessengerRouteTest::TearDown();
    }

    static QString path(qint64 channelId = kChannel) {
        return messenger(QStringLiteral("/channels/%1/messages").arg(channelId));
    }
    std::unique_ptr<TextChannelPaneState> open(qint64 channelId = kChannel, bool canPin = true) {
        auto pane = std::make_unique<TextChannelPaneState>();
        finished = std::make_unique<QSignalSpy>(pane.get(), &TextChannelPaneState::loadFinished);
        tester = std::make_unique<QAbstractItemModelTester>(
            pane->messages(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        pane->setChannelId(channelId);
        pane->setName(QStringLiteral("général"));
        pane->setCanPin(canPin);
        pane->start();
        return pane;
    }
    static bool waitUntil(const std::function<bool()> &done, int ms = 10000) {
        return QmlView::waitFor(done, ms);
    }
    /// The first load (cache, then site) has ended.
    bool loaded(TextChannelPaneState &) {
        return waitUntil([&] { return finished->count() >= 1; });
    }
    static QList<qint64> ids(TextChannelPaneState &pane) {
        QList<qint64> list;
        for (const ChannelMessage &row : pane.messages()->rows())
            list << row.id;
        return list;
    }
    /// A load asked for after this has ended.
    bool nextLoadEnds() {
        const qsizetype before = finished->count();
        return waitUntil([&] { return finished->count() > before; });
    }
    int getsOf(qint64 channelId = kChannel) const {
        int count = 0;
        for (const SiteRequest &r : site->requestsTo(path(channelId)))
            count += r.method == "GET";
        return count;
    }
    void putCache(const QJsonObject &entry, qint64 channelId = kChannel) {
        runSync(MessengerLocalCache::instance().putChannelMessages(channelId,
                                                                   ChannelMessagePage::fromJson(entry)));
    }

    QObject context;
    QStringList shown;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<QSignalSpy> finished;
};

TEST_F(TextChannelPaneTest, CachedMessagesShowAtOnceThenTheSitesReplaceThem) {
    putCache(payload(QJsonArray{message(1, "ancien")}));
    auto sites = std::make_shared<SiteHold>();
    site->script(
        "GET", path(),
        SiteReply::json(payload(QJsonArray{message(1, "ancien"), message(2, "neuf")})).heldBy(sites));
    auto pane = open();
    EXPECT_EQ(pane->status(), LoadState::Loading);
    ASSERT_TRUE(waitUntil([&] { return pane->messages()->rowCount() == 1; }));
    EXPECT_EQ(pane->status(), LoadState::Ready);
    EXPECT_EQ(finished->count(), 0);
    QSignalSpy inserted(pane->messages(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(pane->messages(), &QAbstractItemModel::dataChanged);
    sites->release();
    ASSERT_TRUE(waitUntil([&] { return pane->messages()->rowCount() == 2; }));
    EXPECT_EQ(inserted.count(), 1); // only the new row; the cached one stays as it was
    EXPECT_EQ(changed.count(), 0);
    // The reply is now the cache entry.
    const auto entry = runSync(MessengerLocalCache::instance().getChannelMessages(kChannel));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->messages, pane->messages()->rows());
}

TEST_F(TextChannelPaneTest, AReplyForTheMemberWhoLeftIsNeitherShownNorCachedForTheNext) {
    runSync(MessengerLocalCache::instance().setSignedInMember(1));
    auto held = std::make_shared<SiteHold>();
    site->script("GET", path(), SiteReply::json(payload(QJsonArray{message(1, "à camille")})).heldBy(held));
    auto pane = open();
    ASSERT_TRUE(waitUntil([&] { return getsOf() == 1; }));
    // Lucas signs in meanwhile: the session scopes the cache to him before anyone hears of him.
    runSync(MessengerLocalCache::instance().setSignedInMember(2));
    held->release();
    ASSERT_TRUE(loaded(*pane));
    EXPECT_EQ(pane->messages()->rowCount(), 0);
    EXPECT_FALSE(runSync(MessengerLocalCache::instance().getChannelMessages(kChannel)).has_value());
}

// A long cached channel is read and its rows made off the window's thread, then shown in one
// insertion: the window's thread spends a fraction of what making the rows there costs.
TEST_F(TextChannelPaneTest, ALongCachedChannelOpensInOneStepAtLittleCostToTheWindowsThread) {
    QJsonArray messages;
    for (int id = 1; id <= 10000; ++id) {
        messages.append(message(id, QStringLiteral("Message n°%1").arg(id),
                                QJsonObject{{"reactions", QJsonArray{QJsonObject{{"emoji", "👍"}}}}}));
    }
    putCache(payload(messages));
    SiteReply held;
    held.hang = true;
    site->script("GET", path(), held);
    // The floor: reading the rows into records and making the model's rows, here.
    const double floor = cheapestCpuMs([&] {
        ChannelMessageListModel model;
        model.setRows(ChannelMessagePage::fromJson(payload(messages)).messages);
    });
    // Making the rows on this thread would cost the whole floor. Under AddressSanitizer the
    // opening's own steps weigh more against it than in a normal build: about 0.37 of it on a quiet
    // machine, up to 0.55 beside the whole sanitized suite.
#if defined(__SANITIZE_ADDRESS__)
    const double bound = floor * 0.75;
#else
    const double bound = floor / 2;
#endif

    // The cheapest of up to five openings, each a new pane, stopping at the first under the bound: a
    // loaded machine inflates one now and then (the waits spin the event loop longer), as it does
    // the floor's. The panes are kept to the end, so that freeing their rows is not counted.
    std::vector<std::unique_ptr<TextChannelPaneState>> panes;
    QList<int> insertions;
    const double used = cheapestCpuMs(
        [&] {
            TextChannelPaneState &pane = *panes.emplace_back(std::make_unique<TextChannelPaneState>());
            QSignalSpy inserted(pane.messages(), &QAbstractItemModel::rowsInserted);
            pane.setChannelId(kChannel);
            pane.start();
            ASSERT_TRUE(waitUntil([&] { return pane.messages()->rowCount() == 10000; }, 20000));
            insertions.append(int(inserted.count()));
        },
        bound, 5);
    ASSERT_EQ(insertions.size(), qsizetype(panes.size()));
    for (std::size_t index = 0; index < panes.size(); ++index) {
        EXPECT_EQ(insertions[qsizetype(index)], 1);
        EXPECT_EQ(ids(*panes[index]).first(), 1);
        EXPECT_EQ(ids(*panes[index]).last(), 10000);
        EXPECT_EQ(panes[index]->status(), LoadState::Ready);
    }
    EXPECT_LT(used, bound) << "making the rows here takes " << floor << " ms";
}

TEST_F(TextChannelPaneTest, AnEmptyCachedListKeepsTheSpinnerUntilTheSiteAnswers) {
    putCache(payload(QJsonArray{}));
    auto sites = std::make_shared<SiteHold>();
    site->script("GET", path(), SiteReply::json(payload(QJsonArray{message(5, "salut")})).heldBy(sites));
    auto pane = open();
    spinFor(150);
    EXPECT_EQ(pane->status(), LoadState::Loading);
    EXPECT_EQ(pane->messages()->rowCount(), 0);
    sites->release();
    ASSERT_TRUE(loaded(*pane));
    EXPECT_EQ(ids(*pane), QList<qint64>{5});
    EXPECT_EQ(pane->status(), LoadState::Ready);
}

TEST_F(TextChannelPaneTest, TheSitesPinRightOverridesTheHubs) {
    struct Case {
        bool hub;
        QJsonValue site;
        bool allowed;
    };
    const QList<Case> cases = {
        {true, QJsonValue(), true}, // absent: the current right stays
        {false, QJsonValue(), false},
        {true, false, false}, // false removes it even for an owner
        {false, true, true},
        {true, QJsonValue::Null, true}, // what the cache stores for a missing one
    };
    for (const Case &c : cases) {
        site->script("GET", path(), SiteReply::json(payload(QJsonArray{message(1, "a")}, {}, c.site)));
        auto pane = open(kChannel, c.hub);
        ASSERT_TRUE(loaded(*pane));
        EXPECT_EQ(pane->pinAllowed(), c.allowed)
            << c.hub << " " << QJsonDocument(QJsonArray{c.site}).toJson(QJsonDocument::Compact).data();
    }
}

TEST_F(TextChannelPaneTest, OnlyObjectEntriesAndTheFailuresText) {
    site->script(
        "GET", path(),
        SiteReply::json(payload(QJsonArray{message(1, "a"), 3, "texte", QJsonArray{}, message(2, "b")})));
    auto pane = open();
    ASSERT_TRUE(loaded(*pane));
    EXPECT_EQ(ids(*pane), (QList<qint64>{1, 2}));

    site->script("GET", path(11), SiteReply::json(QJsonArray{1, 2}));
    auto failed = open(11);
    ASSERT_TRUE(loaded(*failed));
    EXPECT_EQ(failed->status(), LoadState::Failed);
    EXPECT_EQ(failed->error(), QStringLiteral("Format messages salon invalide."));
    // "Actualiser" retries; a failure while messages are shown changes nothing and reports nothing.
    QSignalSpy status(failed.get(), &TextChannelPaneState::statusChanged);
    site->script("GET", path(11), SiteReply::json(payload(QJsonArray{message(7, "enfin")})));
    failed->load();
    ASSERT_TRUE(waitUntil([&] { return failed->messages()->rowCount() == 1; }));
    EXPECT_EQ(failed->status(), LoadState::Ready);
    EXPECT_EQ(failed->error(), QString());
    EXPECT_EQ(status.count(), 2); // the spinner, then the list
    site->script("GET", path(11), SiteReply::json(QJsonObject{{"message", "panne"}}, 500));
    failed->load();
    ASSERT_TRUE(waitUntil([&] { return finished->count() == 3; }));
    EXPECT_EQ(failed->status(), LoadState::Ready);
    EXPECT_EQ(failed->error(), QString());
    EXPECT_EQ(status.count(), 2);
    EXPECT_EQ(ids(*failed), QList<qint64>{7});
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(TextChannelPaneTest, AChannelWithoutMessagesIsEmptyUntilOneIsSent) {
    site->script("GET", path(11), SiteReply::json(payload(QJsonArray{"pas un message"})));
    auto pane = open(11);
    ASSERT_TRUE(loaded(*pane));
    EXPECT_EQ(pane->status(), LoadState::Empty);
    EXPECT_EQ(pane->error(), QString());
    site->scriptOnce("POST", path(11), SiteReply::json(QJsonObject{{"message_row", message(9, "premier")}}));
    ComposedMessage composed;
    composed.content = QStringLiteral("premier");
    runSync(pane->sendComposed(composed));
    EXPECT_EQ(pane->status(), LoadState::Ready);
    EXPECT_EQ(ids(*pane), QList<qint64>{9});
}

TEST_F(TextChannelPaneTest, AnUnusableCacheNeverHidesTheSitesMessages) {
    const QString blocker = tempDir.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    MessengerLocalCache::setDirectoryForTesting(blocker + QStringLiteral("/app"));
    MessengerLocalCache::resetForTesting();
    auto pane = open();
    ASSERT_TRUE(loaded(*pane));
    EXPECT_EQ(pane->error(), QString());
    EXPECT_EQ(ids(*pane), (QList<qint64>{50, 51, 52}));
    MessengerLocalCache::setDirectoryForTesting(tempDir.path());
    MessengerLocalCache::resetForTesting();
}

TEST_F(TextChannelPaneTest, TicksRefreshSilentlyInTheForegroundOnly) {
    TextChannelPaneState::setRefreshIntervalForTesting(40);
    auto pane = open();
    ASSERT_TRUE(loaded(*pane));
    ASSERT_TRUE(waitUntil([&] { return getsOf() >= 3; }));
    AppActivity::instance().setForeground(false);
    // A refresh sent before the switch may reach the site later on a busy machine: wait until none
    // has arrived for a while (more than a tick's worth), then count.
    ASSERT_TRUE(waitUntil([&] {
        const int now = getsOf();
        spinFor(200);
        return getsOf() == now;
    }));
    const int before = getsOf();
    spinFor(250);
    EXPECT_EQ(getsOf(), before);
    // Coming back starts nothing at once; the next tick refreshes.
    AppActivity::instance().setForeground(true);
    ASSERT_TRUE(waitUntil([&] { return getsOf() > before; }));
    // A refresh that changes nothing emits nothing; a failed one keeps what is shown.
    QSignalSpy reset(pane->messages(), &QAbstractItemModel::modelReset);
    QSignalSpy any(pane->messages(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(pane->messages(), &QAbstractItemModel::rowsInserted);
    site->script("GET", path(), SiteReply::json(QJsonObject{{"message", "panne"}}, 500));
    const int now = getsOf();
    ASSERT_TRUE(waitUntil([&] { return getsOf() >= now + 2; }));
    site->clearScripts();
    ASSERT_TRUE(waitUntil([&] { return getsOf() >= now + 4; }));
    EXPECT_EQ(reset.count() + any.count() + inserted.count(), 0);
    EXPECT_EQ(ids(*pane), (QList<qint64>{50, 51, 52}));
    EXPECT_EQ(pane->error(), QString());
}

TEST_F(TextChannelPaneTest, SendAppendsTheStoredRowOrReloads) {
    auto pane = open();
    ASSERT_TRUE(loaded(*pane));
    QSignalSpy toEnd(pane.get(), &TextChannelPaneState::scrollToEnd);
    ComposedMessage composed;
    composed.content = QStringLiteral("Je suis là");
    composed.gifUrl = QStringLiteral("https://gifs.example/a.gif");
    composed.attachmentId = 77;
    runSync(pane->sendComposed(composed));
    EXPECT_EQ(toEnd.count(), 1);
    ASSERT_EQ(pane->messages()->rowCount(), 4);
    const QJsonObject sent = jsonBody(site->requestsTo(path()).last());
    EXPECT_EQ(sent, (QJsonObject{{"content", "Je suis là"}, {"gif_url", "https://gifs.example/a.gif"}}));
    EXPECT_EQ(pane->messages()->rows().last().content, QStringLiteral("Je suis là"));
    EXPECT_EQ(pane->messages()->rows().last().gifUrl, QStringLiteral("https://gifs.example/a.gif"));
    ASSERT_TRUE(waitUntil([&] {
        const auto entry = runSync(MessengerLocalCache::instance().getChannelMessages(kChannel));
        return entry && entry->messages == pane->messages()->rows() && entry->canPin == true;
    }));

    // Without a stored row the pane reloads silently, and still scrolls to the end.
    site->scriptOnce("POST", path(), SiteReply::json(QJsonObject{{"success", true}}, 201));
    const int gets = getsOf();
    composed.gifUrl.clear();
    runSync(pane->sendComposed(composed));
    EXPECT_EQ(toEnd.count(), 2);
    ASSERT_TRUE(nextLoadEnds());
    EXPECT_EQ(getsOf(), gets + 1);
    // A failed post reaches the composer; the lists stay as they were.
    site->scriptOnce("POST", path(), SiteReply::wpError(403, "zvr_forbidden", "Non."));
    EXPECT_THROW(runSync(pane->sendComposed(composed)), AppError);
    EXPECT_EQ(pane->messages()->rowCount(), 4);
}

TEST_F(TextChannelPaneTest, ARefreshInFlightDuringASendDoesNotHideTheSentMessage) {
    auto pane = open();
    ASSERT_TRUE(loaded(*pane));
    // A tick's reply, asked for before the send, arrives after it without the new message.
    auto tick = std::make_shared<SiteHold>();
    site->scriptOnce(
        "GET", path(),
        SiteReply::json(payload(QJsonArray{message(50, "x"), message(51, "y"), message(52, "z")}))
            .heldBy(tick));
    pane->load(true);
    spinFor(50);
    ComposedMessage composed;
    composed.content = QStringLiteral("tout frais");
    runSync(pane->sendComposed(composed));
    const qint64 sentId = ids(*pane).last();
    ASSERT_EQ(pane->messages()->rowCount(), 4);
    const int gets = getsOf();
    const qsizetype loads = finished->count();
    tick->release();
    spinFor(400);
    EXPECT_TRUE(ids(*pane).contains(sentId));
    // The stale reply was dropped and the site's state asked for again at once: both loads end.
    ASSERT_TRUE(waitUntil([&] { return getsOf() > gets && finished->count() >= loads + 2; }));
    EXPECT_TRUE(ids(*pane).contains(sentId));
    EXPECT_EQ(pane->messages()->rows().first().content, state().messages.first().content);
}

TEST_F(TextChannelPaneTest, RemovedDuringALoadOrASendNothingHappens) {
    site->script("GET", path(), SiteReply::json(payload(QJsonArray{message(1, "a")})).withDelay(200));
    auto pane = open();
    pane.reset();
    spinFor(300);
    site->clearScripts();

    pane = open();
    ASSERT_TRUE(loaded(*pane));
    site->scriptOnce("POST", path(),
                     SiteReply::json(QJsonObject{{"message_row", message(9, "b")}}).withDelay(200));
    ComposedMessage composed;
    composed.content = QStringLiteral("b");
    auto sending = [](TextChannelPaneState *p, ComposedMessage m) -> QCoro::Task<> {
        try {
            co_await p->sendComposed(std::move(m));
        } catch (...) {
        }
    };
    sending(pane.get(), composed);
    pane.reset();
    spinFor(300);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(TextChannelPaneTest, ReactionsReplaceTheRowOrReload) {
    auto pane = open();
    ASSERT_TRUE(loaded(*pane));
    QSignalSpy changed(pane->messages(), &QAbstractItemModel::dataChanged);
    pane->react(51, QStringLiteral("😂"));
    ASSERT_TRUE(waitUntil([&] { return changed.count() == 1; }));
    const SiteRequest sent = site->requestsTo(messenger("/messages/51/reactions")).last();
    EXPECT_EQ(jsonBody(sent), (QJsonObject{{"emoji", "😂"}, {"key", "joy"}}));
    const QModelIndex row = pane->messages()->index(1);
    const QVariantList reactions = row.data(ChannelMessageListModel::ReactionsRole).toList();
    ASSERT_EQ(reactions.size(), 1);
    EXPECT_EQ(reactions.first().toMap().value("mine").toBool(), true);

    // An emoji the table lacks goes without a key; a reply without a row reloads silently.
    site->scriptOnce("POST", messenger("/messages/52/reactions"),
                     SiteReply::json(QJsonObject{{"success", true}}));
    const int gets = getsOf();
    pane->react(52, QStringLiteral("🦄"));
    ASSERT_TRUE(waitUntil([&] { return getsOf() == gets + 1; }));
    EXPECT_EQ(jsonBody(site->requestsTo(messenger("/messages/52/reactions")).last()),
              (QJsonObject{{"emoji", "🦄"}}));
    pane->react(0, QStringLiteral("👍"));
    spinFor(50);
    EXPECT_EQ(site->requestsTo(messenger("/messages/0/reactions")).size(), 0);
}

TEST_F(TextChannelPaneTest, ReactionsAndPinsFallBackToTheChannelRouteOrShowTheHint) {
    auto pane = open();
    ASSERT_TRUE(loaded(*pane));
    const SiteReply noRoute =
        SiteReply::wpError(404, "rest_no_route", "No route was found matching the URL and request method.");
    site->script("POST", messenger("/messages/51/reactions"), noRoute);
    pane->react(51, QStringLiteral("🔥"));
    ASSERT_TRUE(waitUntil([&] {
        for (const SiteRequest &r : site->requestsTo(path()))
            if (r.method == "POST" && jsonBody(r).value("action") == "react")
                return true;
        return false;
    }));
    ASSERT_TRUE(waitUntil([&] {
        return pane->messages()->index(1).data(ChannelMessageListModel::ReactionsRole).toList().size() == 1;
    }));

    site->script("POST", messenger("/messages/52/pin"), noRoute);
    site->script("POST", path(), noRoute);
    pane->togglePin(52);
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    EXPECT_TRUE(
        shown.last().startsWith(QStringLiteral("Réactionsitions / épinglage indisponibles sur le serveur.")))
        << shown.last().toStdString();
    EXPECT_FALSE(pane->isPinned(52));
}

TEST_F(TextChannelPaneTest, PinsNeedTheRightAndFollowTheSite) {
    site->script("GET", path(11), SiteReply::json(payload(QJsonArray{message(51, "a")})));
    auto member = open(11, false);
    ASSERT_TRUE(loaded(*member));
    site->clearRequests();
    member->togglePin(51);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Seuls les admins peuvent épingler un message.")});
    EXPECT_TRUE(site->requestsTo(messenger("/messages/51/pin")).isEmpty());
    site->clearScripts();

    auto owner = open();
    ASSERT_TRUE(loaded(*owner));
    ASSERT_EQ(owner->pinnedCount(), 1); // the demo's welcome message
    QSignalSpy pinned(owner.get(), &TextChannelPaneState::pinnedChanged);
    owner->togglePin(52);
    ASSERT_TRUE(waitUntil([&] { return owner->pinnedCount() == 2; }));
    EXPECT_EQ(jsonBody(site->requestsTo(messenger("/messages/52/pin")).last()),
              (QJsonObject{{"pinned", true}}));
    EXPECT_TRUE(owner->isPinned(52));
    EXPECT_TRUE(owner->messages()->index(0).data(ChannelMessageListModel::PinnedRole).toBool());
    owner->togglePin(52);
    ASSERT_TRUE(waitUntil([&] { return owner->pinnedCount() == 1; }));
    EXPECT_EQ(jsonBody(site->requestsTo(messenger("/messages/52/pin")).last()),
              (QJsonObject{{"pinned", false}}));

    // A reply without pinned_messages reloads silently.
    site->scriptOnce("POST", messenger("/messages/51/pin"),
                     SiteReply::json(QJsonObject{{"message_row", message(51, "a", {{"pinned", true}})}}));
    const int gets = getsOf();
    owner->togglePin(51);
    ASSERT_TRUE(waitUntil([&] { return getsOf() == gets + 1; }));

    // The site refuses a member whose right it does not know: its text shows.
    signIn(2);
    site->script("GET", path(12), SiteReply::json(payload(QJsonArray{message(51, "a")})));
    auto lucas = open(12, true);
    ASSERT_TRUE(loaded(*lucas));
    lucas->togglePin(51);
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 2; }));
    EXPECT_EQ(shown.last(), QStringLiteral("Seuls les administrateurs peuvent épingler des messages."));
}

TEST_F(TextChannelPaneTest, ReplacedRowsAndThePinnedList) {
    auto pane = open();
    ASSERT_TRUE(loaded(*pane));
    const auto row = [](const QJsonObject &json) { return ChannelMessage::fromJson(json); };
    pane->replaceMessage(row(message(51, "épinglé", {{"pinned", true}})));
    ASSERT_EQ(pane->pinnedCount(), 2);
    EXPECT_EQ(pane->pinned().first().toMap().value("messageId").toLongLong(), 51);
    EXPECT_EQ(pane->messages()->rows().at(1).content, QStringLiteral("épinglé"));
    pane->replaceMessage(row(message(51, "épinglé", {{"pinned", false}})));
    EXPECT_EQ(pane->pinnedCount(), 1);
    pane->replaceMessage(row(message(0, "sans id", {{"pinned", true}})));
    EXPECT_EQ(pane->pinnedCount(), 1);
    // The dialog's rows: the name ("Membre" when absent) and the content ("(média)" when blank).
    pane->replaceMessage(row(QJsonObject{{"id", 52}, {"content", "  "}, {"pinned", true}}));
    const QVariantMap first = pane->pinned().first().toMap();
    EXPECT_EQ(first.value("title").toString(), QStringLiteral("Membre"));
    EXPECT_EQ(first.value("subtitle").toString(), QStringLiteral("(média)"));
}

TEST_F(TextChannelPaneTest, ScrollingToAPinnedMessage) {
    auto pane = open();
    ASSERT_TRUE(loaded(*pane));
    QSignalSpy scrolled(pane.get(), &TextChannelPaneState::scrollToIndex);
    pane->scrollToMessage(52);
    ASSERT_EQ(scrolled.count(), 1);
    EXPECT_EQ(scrolled.first().first().toInt(), 0); // the model is newest first
    pane->scrollToMessage(4242);
    EXPECT_EQ(scrolled.count(), 1);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Message épinglé hors de l’historique récent.")});
}

QList<ChannelMessage> records(std::initializer_list<QJsonObject> rows) {
    QList<ChannelMessage> messages;
    for (const QJsonObject &row : rows)
        messages.append(ChannelMessage::fromJson(row));
    return messages;
}

TEST(ChannelMessageRows, WhatTheTileReads) {
    ChannelMessageListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(records(
        {QJsonObject{{"id", 1}},
         QJsonObject{{"id", 2.9}, {"display_name", ""}, {"user_id", "7"}, {"status", "dnd"}},
         QJsonObject{{"id", "3"},
                     {"display_name", "élise"},
                     {"reactions", QJsonArray{QJsonObject{{"emoji", "👍"}}, 5,
                                              QJsonObject{{"emoji", "🔥"}, {"count", 2.5}, {"me", 1}}}}}}));
    // The model is newest first: the given row i is model row 2 - i.
    auto at = [&](int row, ChannelMessageListModel::Role role) { return model.index(2 - row).data(role); };
    EXPECT_EQ(at(0, ChannelMessageListModel::DisplayNameRole).toString(), QStringLiteral("Membre"));
    EXPECT_EQ(at(0, ChannelMessageListModel::InitialRole).toString(), QStringLiteral("M"));
    EXPECT_EQ(at(0, ChannelMessageListModel::StatusRole).toString(), QStringLiteral("offline"));
    EXPECT_EQ(at(0, ChannelMessageListModel::UserIdRole).toLongLong(), 0);
    EXPECT_EQ(at(1, ChannelMessageListModel::MessageIdRole).toLongLong(), 2);
    EXPECT_EQ(at(1, ChannelMessageListModel::InitialRole).toString(), QStringLiteral("?"));
    EXPECT_EQ(at(1, ChannelMessageListModel::UserIdRole).toLongLong(), 7);
    EXPECT_EQ(at(2, ChannelMessageListModel::MessageIdRole).toLongLong(), 3); // a text id is read too
    EXPECT_EQ(at(2, ChannelMessageListModel::InitialRole).toString(), QStringLiteral("É"));
    const QVariantList reactions = at(2, ChannelMessageListModel::ReactionsRole).toList();
    ASSERT_EQ(reactions.size(), 2);
    EXPECT_EQ(reactions[0].toMap().value("count").toInt(), 0);
    EXPECT_EQ(reactions[1].toMap().value("count").toInt(), 2);
    EXPECT_FALSE(reactions[1].toMap().value("mine").toBool());

    // However many entries the site sends, a tile makes a bounded number of chips.
    ChannelMessage crowded;
    crowded.id = 9;
    for (int i = 0; i < 500; ++i)
        crowded.reactions.append(ChannelMessageReaction{QStringLiteral("👍"), {}, i, false});
    model.setRows({crowded});
    const QVariantList shown = model.index(0).data(ChannelMessageListModel::ReactionsRole).toList();
    ASSERT_EQ(shown.size(), ChannelMessageListModel::kMaxReactionChips);
    EXPECT_EQ(shown.last().toMap().value("count").toInt(), ChannelMessageListModel::kMaxReactionChips - 1);
}

TEST(ChannelMessageRows, AppliedByDifference) {
    ChannelMessageListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto rows = [](std::initializer_list<int> ids, int changed = -1) {
        QList<ChannelMessage> list;
        for (int id : ids) {
            ChannelMessage message;
            message.id = id;
            message.content = id == changed ? QStringLiteral("changé") : QStringLiteral("texte");
            list.append(message);
        }
        return list;
    };
    model.setRows(rows({1, 2, 3, 4}));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.setRows(rows({1, 2, 3, 4}));
    EXPECT_EQ(inserted.count() + removed.count() + moved.count() + changed.count() + reset.count(), 0);

    model.setRows(rows({2, 3, 4, 5, 6}, 3)); // the oldest leaves, two arrive, one changes
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(moved.count(), 0);

    model.setRows(rows({2, 4, 3, 5, 6}, 3));
    EXPECT_EQ(moved.count(), 1);
    QList<int> ids;
    for (const ChannelMessage &row : model.rows())
        ids << int(row.id);
    EXPECT_EQ(ids, (QList<int>{2, 4, 3, 5, 6}));
    model.setRows({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(reset.count(), 0);

    // Rows without a usable id are told apart by their content: equal ones stay as many as given,
    // and a changed one is another row.
    auto noId = [](const QString &content) {
        ChannelMessage message;
        message.content = content;
        return message;
    };
    model.setRows({noId("a"), noId("b"), noId("a")});
    EXPECT_EQ(model.rowCount(), 3);
    inserted.clear();
    removed.clear();
    changed.clear();
    model.setRows({noId("a"), noId("b"), noId("a"), noId("c")});
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count() + changed.count(), 0);
    model.setRows({noId("a"), noId("B"), noId("a"), noId("c")});
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(model.index(2).data(ChannelMessageListModel::ContentRole).toString(), QStringLiteral("B"));
}

} // namespace
