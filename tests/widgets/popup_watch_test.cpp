/*
 * Drives a tooltip, a menu and a modal popup with a simulated pointer, and checks when the tooltip
 * shows and which controls the accessible tree offers. Both tests build the same QML scene and
 * open popups through one helper that waits for the transition to end, so what they read next is
 * settled. The first is one fixed sequence, in which each step starts from the state the previous
 * one left. The second compares the named controls before, during and after a popup.
 */
#include "ui_support/qml_host_file.h"
#include "ui_support/qml_view.h"

#include <QAccessible>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A mute button with its tooltip, an attachment button with its menu, a modal dialog, all in the
// area of pages. The controls name themselves: offscreen, no assistive tool makes them do it.
const char *kHost = R"(
import QtQuick
import QtQuick.Controls
import Zentrovia.Widgets

PageLayer {
    id: host
    objectName: "host"
    property bool muted: false
    readonly property alias menu: menu
    readonly property alias dialog: dialog

    ToolButton {
        objectName: "muteButton"
        x: 40; y: 120; width: 48; height: 48
        hoverEnabled: true
        text: host.muted ? "Réactiver le micro" : "Couper le micro"
        Accessible.role: Accessible.Button
        Accessible.name: text
        onClicked: host.muted = !host.muted
        PlainToolTip {
            objectName: "muteTip"
            text: host.muted ? "Réactiver le micro" : "Couper le micro"
        }
    }
    Menu {
        id: menu
        x: 40; y: 170
        MenuItem {
            text: "Message vocal"
            Accessible.role: Accessible.MenuItem
            Accessible.name: text
        }
    }
    Popup {
        id: dialog
        objectName: "dialog"
        modal: true
        anchors.centerIn: parent
        Button {
            text: "Fermer"
            Accessible.role: Accessible.Button
            Accessible.name: text
        }
    }
}
)";

class PopupWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Accessibility is switched on before the scene is built, as no assistive tool does so
        // offscreen.
        QAccessible::setActive(true);
        const QString host = writeQmlHost(dir, kHost);
        ASSERT_FALSE(host.isEmpty());
        view = std::make_unique<QmlView>(host, QSize(400, 320));
        root = view->find(QStringLiteral("host"));
        ASSERT_NE(root, nullptr);
        button = view->find(QStringLiteral("muteButton"));
        tip = view->find(QStringLiteral("muteTip"));
        ASSERT_TRUE(button && tip);
    }

    // The tooltip as it shows now: its text while visible, "" while hidden.
    QString shownTip() const {
        // The tooltip's popup is reached through the item property; while that is null, the tip
        // counts as hidden.
        QObject *popup = tip->property("item").value<QObject *>();
        return popup && popup->property("visible").toBool() ? popup->property("text").toString() : QString();
    }
    bool waitTip(const QString &text) {
        return QmlView::waitFor([&] { return shownTip() == text; });
    }
    // The assertion below ends this helper and not the test that called it: a popup that does not
    // settle is reported by name and the caller goes on.
    void openPopup(const char *name, bool open) {
        QObject *popup = root->property(name).value<QObject *>();
        QMetaObject::invokeMethod(popup, open ? "open" : "close");
        // Closed once its closing transition has ended: it shows until then.
        ASSERT_TRUE(QmlView::waitFor([&] {
            return popup->property("opened").toBool() == open && popup->property("visible").toBool() == open;
        })) << name;
    }

    QTemporaryDir dir;
    std::unique_ptr<QmlView> view;
    QQuickItem *root = nullptr;
    QQuickItem *button = nullptr;
    QQuickItem *tip = nullptr;
};

TEST_F(PopupWatchTest, ATooltipFollowsItsTextGoesAwayOnThePressAndNeverCoversAMenu) {
    const QPoint inside = button->mapToScene(QPointF(24, 24)).toPoint();
    const QPoint outside(360, 300);
    // The pointer starts off the button so that the next move enters it, since the tip depends on
    // that hover.
    QTest::mouseMove(view->window, outside);
    QTest::mouseMove(view->window, inside);
    ASSERT_TRUE(waitTip(QStringLiteral("Couper le micro")));

    root->setProperty("muted", true);
    EXPECT_TRUE(waitTip(QStringLiteral("Réactiver le micro"))) << "the shown tip reads its new text";

    // muted was set to true above, so this click turns it back to false: the assertion proves that
    // the click reached the button. The tip must then hide although the pointer has not left.
    QTest::mouseClick(view->window, Qt::LeftButton, {}, inside);
    ASSERT_FALSE(root->property("muted").toBool());
    EXPECT_TRUE(waitTip(QString())) << "the press puts it away";
    // A move of 2 pixels from the centre stays within the 48 pixel button, so it is a new hover
    // event without a leave.
    QTest::mouseMove(view->window, inside + QPoint(2, 2));
    // The condition is never true, so this waits out its 600 ms and gives a tip that would come
    // back the time to do so.
    QmlView::waitFor([] { return false; }, 600);
    EXPECT_EQ(shownTip(), QString()) << "and it stays away while the pointer rests on the button";
    QTest::mouseMove(view->window, outside);
    QTest::mouseMove(view->window, inside);
    EXPECT_TRUE(waitTip(QStringLiteral("Couper le micro")));

    openPopup("menu", true);
    EXPECT_TRUE(waitTip(QString())) << "a menu hides it";
    QmlView::waitFor([] { return false; }, 600);
    EXPECT_EQ(shownTip(), QString()) << "for as long as it is open";
    openPopup("menu", false);
    EXPECT_TRUE(waitTip(QStringLiteral("Couper le micro")));
}

// The named controls a screen reader finds under the window, in the accessible tree.
QStringList namedControls(QQuickWindow *window) {
    QStringList names;
    // A std::function because the lambda calls itself. An invisible element ends the walk for its
    // whole subtree, and the depth limit bounds the recursion.
    std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *face, int depth) {
        if (!face || depth > 40 || face->state().invisible)
            return;
        if (face->role() == QAccessible::Button || face->role() == QAccessible::MenuItem)
            names << face->text(QAccessible::Name);
        for (int i = 0; i < face->childCount(); ++i)
            walk(face->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(window), 0);
    // Sorted, so the expected lists are in alphabetical order whatever the order of the tree.
    names.sort();
    return names;
}

TEST_F(PopupWatchTest, AModalPopupTakesThePagesOutOfTheAccessibleTreeAndAMenuDoesNot) {
    const QStringList page = {QStringLiteral("Couper le micro")};

    ASSERT_EQ(namedControls(view->window), page);

    openPopup("menu", true);
    EXPECT_EQ(namedControls(view->window), QStringList({"Couper le micro", "Message vocal"}))
        << "a menu leaves the page beside it";
    openPopup("menu", false);

    openPopup("dialog", true);
    EXPECT_TRUE(root->property("covered").toBool());
    EXPECT_EQ(namedControls(view->window), QStringList({"Fermer"}));
    // Taken while the dialog covers the page and read again after it closes: the same interface
    // must go from no children to one.
    QAccessibleInterface *layer = QAccessible::queryAccessibleInterface(root);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->childCount(), 0);
    EXPECT_TRUE(layer->state().invisible);

    openPopup("dialog", false);
    EXPECT_EQ(namedControls(view->window), page) << "the page comes back once the dialog has closed";
    EXPECT_EQ(layer->childCount(), 1);
    EXPECT_EQ(layer->child(0)->object(), button);
    EXPECT_EQ(layer->child(0)->parent()->object(), root) << "the page's controls name the layer as parent";
}

} // namespace
