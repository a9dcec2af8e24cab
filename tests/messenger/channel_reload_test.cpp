/*
 * Shows a text channel of 3000 messages in a window and checks that periodic reloads of identical
 * rows leave everything as it was. The test waits for the first loads, lets the drawing come to
 * rest, then counts model signals and frames over five more loads. The visible tiles are compared
 * by pointer before and after. The refresh interval is static, so the fixture puts the normal
 * value back after the test.
 */
#include "messenger/channel/text_channel_pane_state.h"
#include "services/messenger_route_fixture.h"
#include "ui_support/qml_view.h"

#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>

namespace {

const qint64 kChannel = 10; // "général" of the demo server, whose owner camille (1) is signed in
constexpr int kMessages = 3000;

// Authors run from 2 to 6, so none of the messages is camille's own. Every seventh message carries
// a reaction, so nested values are part of what a reload brings again: id 7 is by user 4 with a
// reaction, id 8 by user 5 with none.
QJsonObject longChannel() {
    QJsonArray messages;
    for (int id = 1; id <= kMessages; ++id) {
        messages.append(
            QJsonObject{{"id", id},
                        {"content", QStringLiteral("Message n°%1").arg(id)},
                        {"user_id", 2 + id % 5},
                        {"display_name", QStringLiteral("Membre %1").arg(id % 5)},
                        {"created_at", "2026-12-15 19:00:00"},
                        {"reactions", id % 7 == 0 ? QJsonArray{QJsonObject{{"emoji", "👍"}, {"count", 2}}}
                                                  : QJsonArray{}}});
    }
    return QJsonObject{{"messages", messages}, {"pinned_messages", QJsonArray{}}, {"can_pin", true}};
}

class ChannelReloadTest : public MessengerRouteTest {
protected:
    void TearDown() override {
        TextChannelPaneState::setRefreshIntervalForTesting(TextChannelPaneState::kRefreshMs);
        MessengerRouteTest::TearDown();
    }
};

// A long session's reloads bring the rows already shown: they change no row, rebuild no tile and
// draw no frame.
TEST_F(ChannelReloadTest, AReloadOfTheSameRowsChangesAndDrawsNothing) {
    site->script("GET", messenger(QStringLiteral("/channels/%1/messages").arg(kChannel)),
                 SiteReply::json(longChannel()));
    // A short interval, so that the five reloads awaited below take seconds at most.
    TextChannelPaneState::setRefreshIntervalForTesting(200);
    QmlView view(QStringLiteral("qrc:/Zentrovia/Widgets/PlainScreen.qml"), QSize(900, 700));
    ASSERT_NE(view.root(), nullptr);
    QQmlComponent component(qmlEngine(view.root()),
                            QUrl(QStringLiteral("qrc:/Zentrovia/Messenger/TextChannelPane.qml")));
    ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
    // The properties are set before the component completes, so the pane never starts without its
    // channel. The pointer owns the pane, as setParentItem() below only makes it a visual child;
    // declared after the view, it is destroyed before it.
    std::unique_ptr<QObject> object(component.createWithInitialProperties(
        {{"channelId", kChannel}, {"name", "général"}, {"iconKey", "chat"}, {"canPin", true}},
        qmlContext(view.root())));
    auto *pane = qobject_cast<QQuickItem *>(object.get());
    ASSERT_NE(pane, nullptr);
    pane->setParentItem(view.root());
    pane->setSize(view.root()->size());
    auto *state = pane->property("paneState").value<TextChannelPaneState *>();
    ASSERT_NE(state, nullptr);
    QSignalSpy loads(state, &TextChannelPaneState::loadFinished);
    // The second finished load shows that the periodic reload runs, beyond the first fill.
    ASSERT_TRUE(QmlView::waitFor(
        [&] { return loads.count() >= 2 && state->messages()->rowCount() == kMessages; }, 60000));
    QQuickItem *list = view.find(QStringLiteral("channelMessages"));
    ASSERT_NE(list, nullptr);
    auto *content = list->property("contentItem").value<QQuickItem *>();
    // A set of pointers: a tile destroyed and made again would normally show up as another item,
    // even with the same text in it.
    const auto tiles = [&] {
        QSet<QQuickItem *> shown;
        for (QQuickItem *item : content->childItems()) {
            if (item->objectName() == QLatin1String("channelMessageTile") && item->isVisible())
                shown.insert(item);
        }
        return shown;
    };
    // The channel opens on its composer, whose cursor blinks: that is the cursor's drawing, not the
    // reload's. The keyboard goes to the messages, as a member reading them would have it.
    list->forceActiveFocus(Qt::OtherFocusReason);
    // Whatever the first show still moves (the scroll bar fading out, pictures) comes to rest.
    int frames = 0;
    // frameSwapped can come from the render thread. With the window as context the lambda runs in
    // the window's own thread, so the counter needs no lock.
    QObject::connect(view.window, &QQuickWindow::frameSwapped, view.window, [&] { ++frames; });
    // The inner wait never succeeds: it only runs the event loop for 600 ms. The drawing is at
    // rest once such a stretch passes without a frame. The outcome is not asserted, so after 10
    // seconds the test goes on regardless.
    QmlView::waitFor(
        [&] {
            const int before = frames;
            QmlView::waitFor([] { return false; }, 600);
            return frames == before;
        },
        10000);
    const QSet<QQuickItem *> before = tiles();
    ASSERT_FALSE(before.isEmpty());

    QAbstractItemModel *model = state->messages();
    // The spies start only now, so the rows inserted by the first fill are not counted.
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QSignalSpy layout(model, &QAbstractItemModel::layoutChanged);
    const qsizetype loadsBefore = loads.count();
    frames = 0;
    ASSERT_TRUE(QmlView::waitFor([&] { return loads.count() >= loadsBefore + 5; }, 30000));
    // Leaves time for a frame caused by the last reload to be drawn and counted.
    QmlView::waitFor([] { return false; }, 100);

    // Counts are never negative, so a sum of 0 means that each of the six signals stayed silent.
    EXPECT_EQ(inserted.count() + removed.count() + moved.count() + changed.count() + reset.count() +
                  layout.count(),
              0);
    EXPECT_EQ(tiles(), before) << "a tile was made again";
    EXPECT_EQ(frames, 0) << "reloads that change nothing drew frames";
}

} // namespace
