// The text channel as a view: the scroll to a pinned message, the reaction picker's fallback, the
// actions of a member without the pin right, the tile's taps, a channel of GIFs scrolled through.

#include "messenger/channel/text_channel_pane_state.h"
#include "messenger/members/member_mini_profile.h"
#include "services/messenger_route_fixture.h"
#include "ui_support/qml_view.h"
#include "widgets/site_animation.h"

#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <unistd.h>

namespace {

class TextChannelViewsTest : public MessengerRouteTest {
protected:
    /// A pane for a channel, built as the hub builds it (its fields given at creation).
    std::unique_ptr<QmlView> openPane(qint64 channelId, bool canPin) {
        const QString file = tempDir.filePath(QStringLiteral("Pane%1.qml").arg(++files));
        QFile qml(file);
        if (!qml.open(QIODevice::WriteOnly))
            return nullptr;
        qml.write(
            QStringLiteral("import QtQuick\nimport Zentrovia.Messenger\nTextChannelPane { channelId: %1; "
                           "name: \"général\"; iconKey: \"chat\"; canPin: %2 }\n")
                .arg(channelId)
                .arg(canPin ? "true" : "false")
                .toUtf8());
        qml.close();
        auto view = std::make_unique<QmlView>(QUrl::fromLocalFile(file).toString(), QSize(1000, 700));
        return view->root() ? std::move(view) : nullptr;
    }
    static TextChannelPaneState *stateOf(QmlView &view) {
        return view.root()->property("paneState").value<TextChannelPaneState *>();
    }
    static bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10000) {
        return QmlView::waitFor(done, timeoutMs);
    }
    static QQuickItem *tileAt(QQuickItem *list, int index) {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
        return item;
    }
    int files = 0;
};

// 200 tiles laid out and scrolled on a loaded machine (the whole suite in parallel) take seconds.
constexpr int kSettleMs = 20000;

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

/// What the process holds: its resident memory, or under AddressSanitizer its live heap, since
/// the blocks it frees wait in the sanitizer's quarantine (256 MB by default) and stay resident.
qint64 heldBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
#endif
}

void animationsIn(QQuickItem *item, QList<SiteAnimation *> &found) {
    if (auto *animation = qobject_cast<SiteAnimation *>(item))
        found.append(animation);
    for (QQuickItem *child : item->childItems())
        animationsIn(child, found);
}

std::atomic<int> unreadableAnimations{0};
QtMessageHandler previousHandler = nullptr;

void countUnreadable(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (message.contains(QLatin1String("Error Reading Animated Image")))
        ++unreadableAnimations;
    if (previousHandler)
        previousHandler(type, context, message);
}

TEST_F(TextChannelViewsTest, APinnedMessageIsReachedWhateverTheHeightsAboveIt) {
    QJsonArray messages;
    for (int i = 1; i <= 200; ++i) {
        // Every seventh message is a long one: ten lines.
        const QString content = i % 7 == 0 ? QStringLiteral("ligne\n").repeated(10) + QString::number(i)
                                           : QStringLiteral("message %1").arg(i);
        messages.append(
            QJsonObject{{"id", i}, {"user_id", 2}, {"display_name", "Lucas"}, {"content", content}});
    }
    site->script("GET", messenger("/channels/10/messages"),
                 SiteReply::json(QJsonObject{{"messages", messages}, {"pinned_messages", QJsonArray{}}}));
    auto view = openPane(10, true);
    ASSERT_TRUE(view);
    QQuickItem *list = view->find(QStringLiteral("channelMessages"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitUntil([&] { return list->property("count").toInt() == 200; }));
    // It opens at the newest message, at the bottom.
    ASSERT_TRUE(waitUntil([&] { return tileAt(list, 0) != nullptr; }));
    double bottom = -1;
    EXPECT_TRUE(waitUntil(
        [&] {
            // Asked again each time: the list may lay its tiles out anew (and reuse them) meanwhile.
            QQuickItem *newest = tileAt(list, 0);
            bottom = newest ? newest->mapToItem(list, QPointF(0, newest->height())).y() : -1;
            return std::abs(bottom - (list->height() - 12)) < 1.0;
        },
        kSettleMs))
        << bottom << " in a list " << list->height() << " high";

    // The message lands at the top of the list and stays there (the oldest ones as far up as the
    // list goes).
    for (const int id : {60, 141, 3}) {
        stateOf(*view)->scrollToMessage(id);
        const int row = 200 - id;
        double top = -1;
        auto at = [&] {
            QQuickItem *tile = tileAt(list, row);
            top = tile ? tile->mapToItem(list, QPointF(0, 0)).y() : -1;
            return tile && (std::abs(top) < 1.0 || (id == 3 && list->property("atYEnd").toBool()));
        };
        // The scroll ends with the message in place (it is put back while tiles around it take
        // their real heights), and it stays there.
        EXPECT_TRUE(waitUntil([&] { return !list->property("scrolling").toBool() && at(); }, kSettleMs))
            << "message " << id << " stands at " << top;
        spinFor(800);
        EXPECT_TRUE(at()) << "message " << id << " moved to " << top;
    }
}

TEST_F(TextChannelViewsTest, AListDraggedAwayByItsBarStaysWhereTheMemberLeftIt) {
    const auto channel = [](int count) {
        QJsonArray messages;
        for (int i = 1; i <= count; ++i)
            messages.append(QJsonObject{{"id", i},
                                        {"user_id", 2},
                                        {"display_name", "Lucas"},
                                        {"content", QStringLiteral("message %1").arg(i)}});
        return SiteReply::json(QJsonObject{{"messages", messages}, {"pinned_messages", QJsonArray{}}});
    };
    site->script("GET", messenger("/channels/10/messages"), channel(200));
    auto view = openPane(10, true);
    ASSERT_TRUE(view);
    QQuickItem *list = view->find(QStringLiteral("channelMessages"));
    QQuickItem *bar = view->find(QStringLiteral("channelScrollBar"));
    ASSERT_TRUE(list && bar);
    ASSERT_TRUE(waitUntil([&] { return list->property("count").toInt() == 200 && tileAt(list, 0); }));
    const auto newestShown = [&] {
        QQuickItem *newest = tileAt(list, 0);
        return newest && newest->isVisible() && newest->mapToItem(list, QPointF(0, 0)).y() < list->height();
    };
    ASSERT_TRUE(waitUntil(newestShown));

    // The member drags the bar's handle from the bottom to the top: no flick, no movement signal.
    const QPointF from = bar->mapToScene(QPointF(bar->width() / 2, bar->height() - 3));
    const QPointF to = bar->mapToScene(QPointF(bar->width() / 2, 3));
    QTest::mousePress(view->window, Qt::LeftButton, {}, from.toPoint());
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(view->window, (from + (to - from) * (step / 10.0)).toPoint());
    QTest::mouseRelease(view->window, Qt::LeftButton, {}, to.toPoint());
    ASSERT_TRUE(waitUntil([&] { return !newestShown(); })) << "the drag did not move the list";

    // A new message comes: the list stays with the old ones, where the member left it.
    site->script("GET", messenger("/channels/10/messages"), channel(201));
    stateOf(*view)->load(true);
    ASSERT_TRUE(waitUntil([&] { return list->property("count").toInt() == 201; }));
    spinFor(300);
    EXPECT_FALSE(newestShown()) << "the list went back to the newest message";
}

TEST_F(TextChannelViewsTest, TheBodyShowsTheSpinnerTheFailureOrTheList) {
    auto held = std::make_shared<SiteHold>();
    site->script("GET", messenger("/channels/10/messages"), SiteReply::rawJson("[]").heldBy(held));
    auto view = openPane(10, true);
    ASSERT_TRUE(view);
    QQuickItem *spinner = view->find(QStringLiteral("channelLoading"));
    QQuickItem *failure = view->find(QStringLiteral("channelError"));
    QQuickItem *list = view->find(QStringLiteral("channelMessages"));
    ASSERT_TRUE(spinner && failure && list);
    const auto shown = [&] {
        return QList<bool>{spinner->isVisible(), failure->isVisible(), list->isVisible()};
    };
    EXPECT_EQ(shown(), (QList<bool>{true, false, false}));
    held->release();
    ASSERT_TRUE(waitUntil([&] { return failure->isVisible(); }));
    EXPECT_EQ(shown(), (QList<bool>{false, true, false}));
    EXPECT_EQ(failure->property("text").toString(), QStringLiteral("Format messages salon invalide."));

    // "Actualiser": an empty channel shows its (empty) list, then a message comes.
    site->script("GET", messenger("/channels/10/messages"),
                 SiteReply::json(QJsonObject{{"messages", QJsonArray{}}}));
    stateOf(*view)->load(false);
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }));
    EXPECT_EQ(shown(), (QList<bool>{false, false, true}));
    site->clearScripts();
    stateOf(*view)->load(false);
    ASSERT_TRUE(waitUntil([&] { return list->property("count").toInt() == 3; }));
    EXPECT_EQ(shown(), (QList<bool>{false, false, true}));
}

TEST_F(TextChannelViewsTest, TheReactionPickerFallsBackToTheActions) {
    signIn(2); // lucas is a member of the server: no pin right
    auto view = openPane(10, false);
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return stateOf(*view)->messages()->rowCount() == 3; }));
    QMetaObject::invokeMethod(view->root(), "showReactionPicker",
                              Q_ARG(QVariant, QVariant::fromValue<QObject *>(nullptr)), Q_ARG(QVariant, 51));
    QObject *actions = view->window->findChild<QObject *>(QStringLiteral("messageActions"));
    ASSERT_TRUE(actions);
    ASSERT_TRUE(waitUntil([&] { return actions->property("opened").toBool(); }));
    EXPECT_EQ(actions->property("messageId").toLongLong(), 51);
    // A member without the pin right sees the row disabled, reserved to the admins.
    QQuickItem *pinRow = view->find(QStringLiteral("actionsPin"));
    ASSERT_TRUE(pinRow);
    EXPECT_FALSE(pinRow->isEnabled());
    EXPECT_TRUE(view->find(QStringLiteral("actionsPinReserved"))->isVisible());
    QMetaObject::invokeMethod(actions, "close");
    ASSERT_TRUE(waitUntil([&] { return !actions->property("visible").toBool(); }));

    // With the anchor laid out, the picker opens there instead.
    QQuickItem *list = view->find(QStringLiteral("channelMessages"));
    QQuickItem *add = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *tile = tileAt(list, 1);
        add = tile ? tile->findChild<QQuickItem *>(QStringLiteral("tileAddReaction")) : nullptr;
        return add != nullptr;
    }));
    QMetaObject::invokeMethod(view->root(), "showReactionPicker",
                              Q_ARG(QVariant, QVariant::fromValue<QObject *>(add)), Q_ARG(QVariant, 51));
    QObject *picker = view->window->findChild<QObject *>(QStringLiteral("reactionPicker"));
    ASSERT_TRUE(picker);
    EXPECT_TRUE(waitUntil([&] { return picker->property("opened").toBool(); }));
    EXPECT_FALSE(actions->property("visible").toBool());
}

TEST_F(TextChannelViewsTest, OnlyAMembersAvatarAndNameOpenTheMiniProfile) {
    const QJsonArray messages{
        QJsonObject{
            {"id", 1}, {"user_id", 2}, {"display_name", "Lucas"}, {"username", "lucas"}, {"content", "a"}},
        QJsonObject{{"id", 2}, {"user_id", 0}, {"display_name", "Invité"}, {"content", "b"}},
    };
    site->script("GET", messenger("/channels/10/messages"),
                 SiteReply::json(QJsonObject{{"messages", messages}}));
    QSignalSpy requested(&MemberMiniProfile::instance(), &MemberMiniProfile::requested);
    auto view = openPane(10, true);
    ASSERT_TRUE(view);
    QQuickItem *list = view->find(QStringLiteral("channelMessages"));
    ASSERT_TRUE(waitUntil([&] { return tileAt(list, 0) && tileAt(list, 1); }));
    for (int index : {0, 1}) { // newest first: the guest, then Lucas
        QQuickItem *name = tileAt(list, index)->findChild<QQuickItem *>(QStringLiteral("tileName"));
        ASSERT_TRUE(name);
        const QPointF centre = name->mapToScene(QPointF(name->width() / 2, name->height() / 2));
        QTest::mouseClick(view->window, Qt::LeftButton, {}, centre.toPoint());
        spinFor(50);
    }
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.first().at(0).toLongLong(), 2);
    EXPECT_EQ(requested.first().at(2).toString(), QStringLiteral("lucas"));

    // A right click anywhere on a tile opens its actions.
    QQuickItem *tile = tileAt(list, 0);
    const QPointF inside = tile->mapToScene(QPointF(tile->width() - 40, tile->height() / 2));
    QTest::mouseClick(view->window, Qt::RightButton, {}, inside.toPoint());
    QObject *actions = view->window->findChild<QObject *>(QStringLiteral("messageActions"));
    ASSERT_TRUE(waitUntil([&] { return actions->property("opened").toBool(); }));
    EXPECT_EQ(actions->property("messageId").toLongLong(), 2);
}

// Every message a GIF of its own (the stand-in's files, each valid), scrolled through from the
// newest to the oldest and back: each GIF in view is read whole, only those on screen advance, the
// memory stays bounded, and the pane can go while GIFs are still coming.
TEST_F(TextChannelViewsTest, AChannelOfGifsScrollsTwiceAtABoundedCostAndEndsCleanly) {
    const char *const slugs[] = {"bravo", "rire", "chat", "mario", "gg", "triste", "danse", "manette"};
    constexpr int kMessages = 240;
    QJsonArray messages;
    for (int i = 1; i <= kMessages; ++i) {
        const QString gif = site->origin() + QStringLiteral("/wp-content/uploads/zvr-demo/%1.gif?n=%2")
                                                 .arg(QLatin1String(slugs[i % 8]))
                                                 .arg(i);
        messages.append(QJsonObject{
            {"id", i}, {"user_id", 2}, {"display_name", "Lucas"}, {"content", ""}, {"gif_url", gif}});
    }
    site->script("GET", messenger("/channels/10/messages"),
                 SiteReply::json(QJsonObject{{"messages", messages}, {"pinned_messages", QJsonArray{}}}));
    SiteAnimation::clearCacheForTesting();
    unreadableAnimations = 0;
    previousHandler = qInstallMessageHandler(countUnreadable);
    const qint64 heldBefore = heldBytes();

    auto view = openPane(10, true);
    ASSERT_TRUE(view);
    QQuickItem *list = view->find(QStringLiteral("channelMessages"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitUntil([&] { return list->property("count").toInt() == kMessages; }));

    const auto shownSettle = [&](int index) {
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 0));
        // Each GIF on screen read whole and advancing; those the list keeps beyond its edges
        // waiting without a timer (as of the next frame the window draws).
        QList<SiteAnimation *> onScreen;
        QString wrong;
        const bool settled = waitUntil(
            [&] {
                QList<SiteAnimation *> all;
                animationsIn(list, all);
                onScreen.clear();
                for (SiteAnimation *animation : all) {
                    const bool shown = animation->onScreen() && animation->playing();
                    if (shown)
                        onScreen.append(animation);
                    if (shown && (animation->status() != SiteAnimation::Ready || !animation->running()))
                        wrong = animation->source() + QStringLiteral(" shown, not playing");
                    else if (!animation->onScreen() && animation->running())
                        wrong = animation->source() + QStringLiteral(" off screen, playing");
                    else
                        continue;
                    return false;
                }
                return !onScreen.isEmpty();
            },
            kSettleMs);
        EXPECT_TRUE(settled) << "GIFs at message row " << index << ": " << wrong.toStdString();
        for (SiteAnimation *animation : onScreen)
            EXPECT_EQ(animation->frameCount(), 3) << animation->source().toStdString();
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (int index = 0; index < kMessages; index += 12)
            shownSettle(index);
        for (int index = kMessages - 1; index >= 0; index -= 12)
            shownSettle(index);
    }
    EXPECT_EQ(unreadableAnimations.load(), 0);
    // Each GIF is 160 × 160 in 3 frames: all of them decoded and kept would take 60 MB, and
    // every one a pane ever made kept with its frames, gigabytes.
    EXPECT_LT(heldBytes() - heldBefore, 200LL * 1024 * 1024);

    // The pane goes while the GIFs it asked for are on their way or being decoded.
    SiteAnimation::clearCacheForTesting();
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, kMessages / 2), Q_ARG(int, 0));
    spinFor(5);
    view.reset();
    spinFor(300);
    qInstallMessageHandler(previousHandler);
    EXPECT_EQ(unreadableAnimations.load(), 0);
}

} // namespace
