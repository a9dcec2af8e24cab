#include "messenger/hub/messenger_hub_screen_state.h"
#include "messenger/hub/messenger_list_models.h"
#include "site_accounts.h"
#include "support/kept_login.h"
#include "support/test_support.h"
#include "ui_support/keyboard_reach.h"
#include "ui_support/qml_view.h"
#include "ui_support/quick_items.h"

#include <QAccessible>
#include <QQuickItem>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

/// The whole application on the stand-in site, walked with the keyboard alone.
class HubKeyboardTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }

    // The application goes first, and events run for a moment so that work it left pending can
    // finish before the base fixture is taken down.
    void TearDown() override {
        view.reset();
        spinFor(50);
        SiteTest::TearDown();
    }

    void open(bool signedIn, int width = 1280) {
        // The cookie has to be in the store before the view is created, as the application looks
        // for its session when it starts.
        if (signedIn)
            keepLoginCookie(store, site->store<SiteAccounts>().openSession(1));
        view = std::make_unique<QmlView>(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"),
                                         QSize(width, 720));
        ASSERT_NE(view->root(), nullptr);
        QQuickItem *hubItem = view->find(QStringLiteral("MessengerHubScreen"));
        ASSERT_NE(hubItem, nullptr);
        hub = hubItem->property("hubState").value<MessengerHubScreenState *>();
        ASSERT_NE(hub, nullptr);
        // Signed in, the hub is ready once the three servers of member 1 are listed; signed out,
        // once it has recorded that the list needs a sign-in.
        if (signedIn)
            ASSERT_TRUE(QmlView::waitFor([&] { return hub->signedIn() && hub->servers()->count() == 3; }));
        else
            ASSERT_TRUE(QmlView::waitFor([&] { return hub->serversSignedOut(); }));
        // Keys and focus are used only once the window is really shown.
        ASSERT_TRUE(QmlView::waitFor([&] { return view->window->isExposed(); }));
        spinFor(100);
    }

    void openServer(qint64 id) {
        hub->openServer(id);
        // Opening is asynchronous: the id alone is not enough, since the channels must also be
        // there before a test uses them. The pause after it lets the screen build its items.
        ASSERT_TRUE(QmlView::waitFor(
            [&] { return hub->selectedServerId() == id && hub->textChannels()->count() > 0; }));
        spinFor(150);
    }

    /// What a walk with Tab over the whole window finds wrong, one line per fault.
    std::string walkFaults() {
        const QList<QQuickItem *> chain = tabChain(view->window);
        // The title bar's drag area moves the window: the window manager's keys do that. The name
        // beside a conversation's avatar opens the same card as the avatar.
        static const QSet<QString> exempt = {QStringLiteral("titleBarDragArea"),
                                             QStringLiteral("conversationNameBlock")};
        // The chain says where Tab goes and the content item what is on the screen; a fault is a
        // disagreement between them or a control without a proper name.
        QStringList faults = keyboardFaults(view->window->contentItem(), chain, exempt);
        // With fewer than two stops Tab leads nowhere. value(0) gives nullptr on an empty chain,
        // where at(0) would be out of range.
        if (chain.size() < 2)
            faults.prepend(QStringLiteral("Tab stays on %1").arg(describeItem(chain.value(0))));
        return faults.join('\n').toStdString();
    }

    std::unique_ptr<QmlView> view;
    // Not owned: valid only as long as the view.
    MessengerHubScreenState *hub = nullptr;
};

TEST_F(HubKeyboardTest, SignedOutTabReachesTheSignInEntryAndTheRailBothWays) {
    open(false);
    const QList<QQuickItem *> forwards = tabChain(view->window);
    const QList<QQuickItem *> backwards = tabChain(view->window, true);
    QStringList names;
    for (QQuickItem *stop : forwards)
        names << accessibleName(stop);
    EXPECT_TRUE(names.contains(QStringLiteral("Se connecter"))) << names.join(" | ").toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("Boîte à outils"))) << names.join(" | ").toStdString();
    // Only the numbers of stops are compared, with one of tolerance: 12 stops forwards need at
    // least 11 backwards.
    EXPECT_GE(backwards.size(), forwards.size() - 1) << "Shift+Tab walks the same stops";
    EXPECT_EQ(walkFaults(), "");
}

TEST_F(HubKeyboardTest, SignedInEveryControlOfTheHubIsOnTheTabChainAndNamed) {
    open(true);
    // The walk is repeated on each screen, as each brings its own controls and a fault in one
    // would not show in another.
    EXPECT_EQ(walkFaults(), "") << "private messages";
    openServer(1);
    EXPECT_EQ(walkFaults(), "") << "server 1, its text channel";
    hub->selectChannel(12);
    spinFor(150);
    EXPECT_EQ(walkFaults(), "") << "server 1, its voice channel";
    hub->openDirectory();
    spinFor(150);
    EXPECT_EQ(walkFaults(), "") << "directory";
}

TEST_F(HubKeyboardTest, TheServersAreOneTabStopThatTheArrowKeysWalkInTheRailAndTheStrip) {
    struct Layout {
        const char *name;
        int width;
        Qt::Key next;
    };
    // The arrow key follows the layout: the wide window stacks the servers and Down goes to the
    // next one, the narrow one lays them side by side and Right does.
    for (const Layout &layout :
         {Layout{"wide rail", 1280, Qt::Key_Down}, Layout{"narrow strip", 600, Qt::Key_Right}}) {
        open(true, layout.width);
        QQuickItem *servers = visibleItem(view->window->contentItem(), QStringLiteral("serverButtons"));
        ASSERT_NE(servers, nullptr) << layout.name;
        // The server cells are the list's own rows; the strip's other buttons lie in its header
        // and footer.
        const auto *rows = servers->property("contentItem").value<QQuickItem *>();
        int stops = 0;
        // A stop counts when it is the list itself or one of its rows. Were each cell a stop of
        // its own, the three servers would raise the count above 1.
        for (QQuickItem *stop : tabChain(view->window))
            stops += stop == servers || stop->parentItem() == rows ? 1 : 0;
        EXPECT_EQ(stops, 1) << layout.name << ": the servers are one Tab stop";
        // The number of presses is bounded, so a list that Tab never reaches fails on the
        // assertion below and does not loop forever.
        for (int press = 0; press < 40 && !servers->hasActiveFocus(); ++press)
            QTest::keyClick(view->window, Qt::Key_Tab);
        ASSERT_TRUE(servers->hasActiveFocus()) << layout.name;
        // The list starts on its first server: one arrow press moves to the second, and Return
        // opens it.
        QTest::keyClick(view->window, layout.next);
        QTest::keyClick(view->window, Qt::Key_Return);
        ASSERT_TRUE(QmlView::waitFor([&] { return hub->selectedServerId() > 0; })) << layout.name;
        // The expected id is read from row 1 of the model, so the check follows the order shown
        // and not fixed ids.
        EXPECT_EQ(hub->selectedServerId(),
                  hub->servers()->data(hub->servers()->index(1), ServerListModel::ServerIdRole).toLongLong())
            << layout.name << ": the second server";
        // The next layout starts from a new application, so neither the selection nor the focus
        // carries over.
        view.reset();
        spinFor(50);
    }
}

// Every accessible node under `face`, depth first.
void collect(QAccessibleInterface *face, QList<QAccessibleInterface *> &into, int depth = 0) {
    // A child may have no interface, hence the null check. The depth limit ends the walk even if
    // the tree were to loop back on itself.
    if (!face || depth > 60)
        return;
    // Added before its children, so a parent precedes its descendants in the list;
    // AChannelMessageReadsWholeInTheAccessibleTree relies on this order.
    into.append(face);
    for (int i = 0; i < face->childCount(); ++i)
        collect(face->child(i), into, depth + 1);
}

// The shown nodes of the window's accessible tree that a member acts on, outside `inside` and
// outside the title bar (which stays above every dialog and works under them), one line each.
QStringList actionableNodesOutside(QQuickWindow *window, QQuickItem *inside) {
    static const QSet<QAccessible::Role> acting = {
        QAccessible::Button,   QAccessible::CheckBox, QAccessible::RadioButton, QAccessible::EditableText,
        QAccessible::ComboBox, QAccessible::Slider,   QAccessible::SpinBox,     QAccessible::PageTab,
        QAccessible::Link,     QAccessible::ListItem, QAccessible::List,        QAccessible::MenuItem};
    QList<QAccessibleInterface *> nodes;
    collect(QAccessible::queryAccessibleInterface(window), nodes);
    QStringList found;
    for (QAccessibleInterface *node : nodes) {
        auto *item = qobject_cast<QQuickItem *>(node->object());
        // Nodes that are not Quick items, such as the window itself, are passed over. A focusable
        // node counts even when its role is not in the set, so a custom control with an unusual
        // role is still found.
        if (!item || node->state().invisible || !(acting.contains(node->role()) || node->state().focusable))
            continue;
        bool allowed = false;
        // Climbs the visual parents, so anything nested at whatever depth in the dialog or the
        // title bar is allowed. With a null `inside` the loop ends before it could match, and only
        // the title bar is left out.
        for (QQuickItem *up = item; up && !allowed; up = up->parentItem())
            allowed = up == inside || up->objectName() == QLatin1String("titleBar");
        if (!allowed)
            found.append(describeItem(item));
    }
    return found;
}

// The popup that holds the window's focus (its item is a Tab fence), or nullptr.
QQuickItem *focusedPopup(QQuickWindow *window) {
    // The popup item's class is private to Qt Quick, so it is recognised by its name through the
    // meta-object. With no focused item the loop does not run and the result is nullptr.
    for (QQuickItem *up = window->activeFocusItem(); up; up = up->parentItem()) {
        if (up->inherits("QQuickPopupItem"))
            return up;
    }
    return nullptr;
}

TEST_F(HubKeyboardTest, DialogsAndSheetsKeepTabInsideNameEveryControlAndGiveFocusBack) {
    open(true);
    openServer(3);
    struct Case {
        const char *name;
        std::function<void()> open;
    };
    // Each case holds only the way to open its sheet; the checks in the loop below are common to
    // them all.
    const QList<Case> cases = {
        {"channel editor",
         [&] {
             hub->showEditChannelDialog(
                 hub->textChannels()
                     ->data(hub->textChannels()->index(0), ChannelListModel::ChannelIdRole)
                     .toLongLong());
         }},
        {"new voice channel", [&] { hub->showCreateChannelDialog(QStringLiteral("voice")); }},
        {"add a server",
         [&] { QMetaObject::invokeMethod(view->find(QStringLiteral("addServerButton")), "tapped"); }},
        {"status",
         [&] {
             // Invoked by name, as the bar is a QML type without a C++ class to call.
             QMetaObject::invokeMethod(
                 visibleItem(view->window->contentItem(), QStringLiteral("memberStatusBar")), "pickStatus");
         }},
    };
    // A control for the checks below: with no dialog open the helper must find something, or its
    // empty result under a sheet would prove nothing.
    ASSERT_FALSE(actionableNodesOutside(view->window, nullptr).isEmpty()) << "the page itself is read";
    for (const Case &sheet : cases) {
        // The status button is given the focus before each sheet, so there is a known item to
        // which Escape must bring it back.
        QQuickItem *before = visibleItem(view->window->contentItem(), QStringLiteral("statusButton"));
        ASSERT_NE(before, nullptr);
        before->forceActiveFocus(Qt::TabFocusReason);
        sheet.open();
        ASSERT_TRUE(QmlView::waitFor([&] { return focusedPopup(view->window) != nullptr; })) << sheet.name;
        // Lets the opening finish; the popup is then looked up again, so that the checks use the
        // one holding the focus at that point.
        spinFor(300);
        QQuickItem *popup = focusedPopup(view->window);
        EXPECT_EQ(actionableNodesOutside(view->window, popup).join('\n').toStdString(), "")
            << sheet.name << ": a screen reader reaches what lies under it";
        // The chain is walked with the sheet open, so a single stop without the popup among its
        // ancestors means that Tab can get out.
        const QList<QQuickItem *> chain = tabChain(view->window);
        for (QQuickItem *stop : chain) {
            bool inside = false;
            for (QQuickItem *up = stop; up && !inside; up = up->parentItem())
                inside = up == popup;
            EXPECT_TRUE(inside) << sheet.name << ": Tab leaves for " << describeItem(stop).toStdString();
        }
        // Only the popup's own content is examined here; the page beneath it is rightly missing
        // from the chain and would be reported as unreachable.
        EXPECT_EQ(keyboardFaults(popup, chain, {QStringLiteral("reactionPickerBackground")})
                      .join('\n')
                      .toStdString(),
                  "")
            << sheet.name;
        QTest::keyClick(view->window, Qt::Key_Escape);
        // The very same item is required: focus on a neighbouring control, or on none, fails.
        EXPECT_TRUE(QmlView::waitFor([&] { return view->window->activeFocusItem() == before; }))
            << sheet.name << ": the focus is on "
            << describeItem(view->window->activeFocusItem()).toStdString();
        // The focus can return while the sheet is still closing; the pause keeps it from mixing
        // with the next case.
        spinFor(250);
    }
}

TEST_F(HubKeyboardTest, TheToolboxMenuGivesTheFocusBackToItsButton) {
    open(true);
    QQuickItem *toolbox = visibleItem(view->window->contentItem(), QStringLiteral("toolboxButton"));
    ASSERT_NE(toolbox, nullptr);
    // Reached by real Tab presses and not by forcing the focus, so the test also shows that the
    // button is on the way.
    for (int press = 0; press < 30 && !toolbox->hasActiveFocus(); ++press)
        QTest::keyClick(view->window, Qt::Key_Tab);
    ASSERT_TRUE(toolbox->hasActiveFocus());
    // The second round opens the menu with Return again, which works only if the first Escape left
    // the button with a focus that takes keys.
    for (int round = 0; round < 2; ++round) {
        QTest::keyClick(view->window, Qt::Key_Return);
        ASSERT_TRUE(QmlView::waitFor([&] { return focusedPopup(view->window) != nullptr; })) << round;
        QTest::keyClick(view->window, Qt::Key_Escape);
        EXPECT_TRUE(QmlView::waitFor([&] { return toolbox->hasActiveFocus(); }))
            << round << ": the focus is on " << describeItem(view->window->activeFocusItem()).toStdString();
    }
}

TEST_F(HubKeyboardTest, ServerSettingsScrollToEachControlTabReaches) {
    open(true);
    openServer(3);
    hub->openServerSettings();
    // Waits for the scroller to be on the top screen and for the stack transitions to end, as
    // positions measured during a transition would be wrong.
    ASSERT_TRUE(QmlView::waitFor([&] {
        return findOnTop(*view, QStringLiteral("settingsScroller")) != nullptr && view->stacksStill();
    }));
    spinFor(200);
    QQuickItem *scroller = findOnTop(*view, QStringLiteral("settingsScroller"));
    // Taken once, in scene coordinates: the scroller stays in place while its content moves
    // beneath it, so this area holds for the whole walk.
    const QRectF shown = scroller->mapRectToScene(QRectF(0, 0, scroller->width(), scroller->height()));
    const QList<QQuickItem *> chain = tabChain(view->window);
    int inside = 0;
    qreal farthest = 0;
    for (QQuickItem *stop : chain) {
        // Receiving the focus is what should make the page scroll; the events are processed so
        // that the new position is in place before it is measured.
        stop->forceActiveFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // The chain covers the whole window; stops outside the scroller do not move with it and
        // are not measured.
        if (!scroller->isAncestorOf(stop))
            continue;
        ++inside;
        const QRectF at = stop->mapRectToScene(QRectF(0, 0, stop->width(), stop->height()));
        // The control must lie wholly inside. With a visible area from y = 100 to 700, one at 690
        // that is 40 high ends at 730 and fails unless the page scrolled by at least 30.
        EXPECT_TRUE(shown.contains(at))
            << describeItem(stop).toStdString() << " lies outside the visible area";
        farthest = std::max(farthest, scroller->property("contentY").toReal());
    }
    // Guards against an empty pass: if no stop were inside the scroller, the loop above would have
    // checked nothing.
    EXPECT_GE(inside, 6);
    EXPECT_GT(farthest, 0) << "the page fits the window: nothing was out of sight";
    EXPECT_EQ(keyboardFaults(findOnTop(*view, QStringLiteral("MessengerServerSettingsScreen")), chain)
                  .join('\n')
                  .toStdString(),
              "");
}

TEST_F(HubKeyboardTest, TheMenuKeyOnAMessageOpensItsActionsAndEscapeComesBackToIt) {
    open(true);
    openServer(1);
    QQuickItem *list = nullptr;
    ASSERT_TRUE(QmlView::waitFor([&] {
        list = visibleItem(view->window->contentItem(), QStringLiteral("channelMessages"));
        return list && list->property("count").toInt() > 0;
    }));
    // Focus given to the list is expected to land on one of its message tiles, which the
    // assertions below confirm before any key is sent.
    list->forceActiveFocus(Qt::TabFocusReason);
    QQuickItem *message = view->window->activeFocusItem();
    ASSERT_NE(message, nullptr);
    ASSERT_EQ(message->objectName(), QString("channelMessageTile"));
    // Both usual ways to ask for a context menu from the keyboard are tried in turn. The second
    // starts from the focus that the first Escape gave back.
    for (const auto &[key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        QTest::keyClick(view->window, key, modifiers);
        ASSERT_TRUE(QmlView::waitFor([&] { return focusedPopup(view->window) != nullptr; })) << key;
        QTest::keyClick(view->window, Qt::Key_Escape);
        EXPECT_TRUE(QmlView::waitFor([&] { return view->window->activeFocusItem() == message; }))
            << "the focus is on " << describeItem(view->window->activeFocusItem()).toStdString();
    }
}

TEST_F(HubKeyboardTest, AChannelMessageReadsWholeInTheAccessibleTree) {
    open(true);
    openServer(1);
    ASSERT_TRUE(QmlView::waitFor([&] {
        return !visibleItems(view->window->contentItem(), QStringLiteral("channelMessageTile")).isEmpty();
    }));
    spinFor(200);
    QQuickItem *tile =
        visibleItems(view->window->contentItem(), QStringLiteral("channelMessageTile")).constFirst();
    // The expected texts come from the tile itself, so the test does not depend on which messages
    // the site serves.
    const QString author = tile->property("displayName").toString();
    const QString time = tile->property("time").toString();
    const QString body = tile->property("content").toString();
    // Needed for the search below: contains() is true for an empty string, so an empty field would
    // match any name and weaken the check.
    ASSERT_FALSE(author.isEmpty() || time.isEmpty() || body.isEmpty());

    QList<QAccessibleInterface *> nodes;
    collect(QAccessible::queryAccessibleInterface(view->window), nodes);
    QAccessibleInterface *message = nullptr;
    for (QAccessibleInterface *node : nodes) {
        const QString name = node->text(QAccessible::Name);
        // The loop does not stop at the first match: should a container and a tile inside it both
        // carry the three texts, the tile comes later in the list and is kept.
        if (name.contains(author) && name.contains(time) && name.contains(body))
            message = node;
    }
    ASSERT_NE(message, nullptr) << "no one node names the author, the time and the text";
    // The roles matter as much as the text: the message has to be an entry directly under a list,
    // so that assistive tools can present it as one of several.
    EXPECT_EQ(message->role(), QAccessible::ListItem);
    EXPECT_EQ(message->parent()->role(), QAccessible::List);
}

} // namespace
