/*
 * Sends Return, Enter and Escape to the whole window and checks what they reach: the focused
 * control, an open popup or the page itself. The fixture writes a small QML page to disk and
 * pushes it above the hub, so a navigator depth of 2 means the page is there and 1 means the hub
 * alone. A test opens a popup if it needs one, places the focus, sends a key and then reads the
 * page's click counters or waits for something to close. The waits matter because popups and pages
 * take time to come and go.
 */
#include "support/test_support.h"
#include "ui_support/qml_view.h"
#include "widgets/app_navigator.h"

#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A page above the hub with a button, a check box and a field, and a sheet and a dialog over it.
const char *kPage = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentrovia.Widgets

AppPage {
    id: page
    objectName: "keysPage"
    property int clicks: 0
    property int dialogClicks: 0
    readonly property alias sheet: sheet
    readonly property alias dialog: dialog

    ColumnLayout {
        Button { objectName: "pageButton"; text: "Publier"; onClicked: page.clicks++ }
        CheckBox { objectName: "pageCheck"; text: "Se souvenir de moi" }
        TextField { objectName: "pageField" }
    }
    BottomSheet {
        id: sheet
        Button { objectName: "sheetButton"; text: "Choisir"; onClicked: sheet.choose(1) }
    }
    Dialog {
        id: dialog
        anchors.centerIn: parent
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        footer: DialogButtonBox {
            Button { objectName: "dialogButton"; text: "Créer"; onClicked: page.dialogClicks++ }
        }
    }
}
)";

class WindowKeysTest : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("KeysPage.qml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kPage);
        // Closing writes out what is still buffered; the QML engine reads the file by its path
        // just below.
        file.close();
        view = std::make_unique<QmlView>(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"));
        ASSERT_NE(view->root(), nullptr);
        AppNavigator::instance().push(QUrl::fromLocalFile(path));
        // The assignment inside the condition keeps the item once it is found; until then the page
        // may still be loading.
        ASSERT_TRUE(QmlView::waitFor([&] { return (page = view->find("keysPage")) != nullptr; }));
        // The tests begin with the page at rest, not in the middle of its entrance.
        ASSERT_TRUE(QmlView::waitFor([&] { return view->stacksStill(); }));
    }
    void TearDown() override {
        view.reset();
        SiteTest::TearDown();
    }

    // A Qt Quick Controls popup is a QObject but not an Item, so it is reached through the page's
    // alias property of that name instead of a search among the items.
    QObject *popup(const char *name) const { return page->property(name).value<QObject *>(); }
    // `opened` turns true only when the enter transition has ended, while `visible` is true from
    // its start. Waiting on it keeps a key from landing in a half-open popup.
    void open(QObject *shown) {
        QMetaObject::invokeMethod(shown, "open");
        ASSERT_TRUE(QmlView::waitFor([&] { return shown->property("opened").toBool(); }));
    }
    bool waitClosed(QObject *shown) {
        // The mirror of open(): `visible` turns false only after the exit transition, whereas
        // `opened` is already false when that begins.
        return QmlView::waitFor([&] { return !shown->property("visible").toBool(); });
    }
    /// No item keeps the focus: the window's root alone has it.
    void unfocus() {
        // Taking the focus from an item hands the active focus to the focus scope around it, so
        // each turn climbs one level, for instance from a field to its page and on to the content
        // item. The limit ends the loop if some scope keeps taking the focus back.
        for (int scopes = 0; scopes < 32; ++scopes) {
            QQuickItem *focused = view->window->activeFocusItem();
            if (!focused || focused == view->window->contentItem())
                return;
            focused->setFocus(false);
        }
        FAIL() << "the focus stays in the page";
    }
    void focus(const char *name) {
        QQuickItem *item = view->find(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr);
        // Unlike setFocus(true), this also gives the focus to every scope around the item, so that
        // keys really arrive there.
        item->forceActiveFocus();
        // Checked here so that a later failure speaks of the key and not of a focus that was never
        // placed.
        ASSERT_TRUE(item->hasActiveFocus()) << name;
    }

    QTemporaryDir dir;
    std::unique_ptr<QmlView> view;
    // Set by SetUp once the page is loaded. It must not be used after Escape has popped the page,
    // which is why the case without a popup comes last.
    QQuickItem *page = nullptr;
};

TEST_F(WindowKeysTest, EnterPressesTheFocusedButtonOnThePageAndInItsPopups) {
    focus("pageButton");
    QTest::keyClick(view->window, Qt::Key_Return);
    // The keypad's Enter carries KeypadModifier by nature, so it must still count as a plain
    // press: one click from each key makes 2.
    QTest::keyClick(view->window, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(page->property("clicks").toInt(), 2);
    // With a modifier it is some other shortcut, not a press.
    QTest::keyClick(view->window, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(page->property("clicks").toInt(), 2);

    focus("pageCheck");
    QTest::keyClick(view->window, Qt::Key_Return);
    EXPECT_TRUE(view->find("pageCheck")->property("checked").toBool());

    // In a field Enter stays the field's own: no button beside it is pressed.
    focus("pageField");
    QTest::keyClick(view->window, Qt::Key_Return);
    EXPECT_EQ(page->property("clicks").toInt(), 2);

    QObject *dialog = popup("dialog");
    open(dialog);
    focus("dialogButton");
    QTest::keyClick(view->window, Qt::Key_Return);
    EXPECT_EQ(page->property("dialogClicks").toInt(), 1);
    // The button only counts its clicks, so the dialog is closed by hand before the sheet is
    // opened.
    QMetaObject::invokeMethod(dialog, "close");
    ASSERT_TRUE(waitClosed(dialog));

    QObject *sheet = popup("sheet");
    open(sheet);
    focus("sheetButton");
    // This button has no counter: its handler calls sheet.choose(1), so the sheet closing is the
    // sign that it was pressed.
    QTest::keyClick(view->window, Qt::Key_Return);
    EXPECT_TRUE(waitClosed(sheet)) << "the sheet's button chose";
}

TEST_F(WindowKeysTest, EscapeClosesTheTopmostSheetDialogOrPageWhereverTheFocusIs) {
    struct Case {
        const char *popup;   // nullptr: none open
        const char *focused; // nullptr: the window's root
    };
    // Popups first, the page last: each Escape closes one thing, the topmost.
    const Case cases[] = {
        {"sheet", "pageField"},     {"sheet", "sheetButton"}, {"dialog", "pageButton"},
        {"dialog", "dialogButton"}, {nullptr, nullptr},
    };
    // The cases share one page. Each popup is tried with the focus behind it in the page and
    // inside it, and the page must outlive all of these for the last case, which pops it.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.popup ? c.popup : "page") + " / " + (c.focused ? c.focused : "root"));
        QObject *shown = c.popup ? popup(c.popup) : nullptr;
        if (shown)
            open(shown);
        if (c.focused)
            focus(c.focused);
        else
            unfocus();
        QTest::keyClick(view->window, Qt::Key_Escape);
        if (shown) {
            EXPECT_TRUE(waitClosed(shown));
            // The depth is read only once the stacks rest, so that a page popped by the same key
            // would show.
            EXPECT_TRUE(QmlView::waitFor([&] { return view->stacksStill(); }));
            EXPECT_EQ(AppNavigator::instance().depth(), 2) << "the page under the popup stays";
        } else {
            EXPECT_TRUE(QmlView::waitFor([&] { return AppNavigator::instance().depth() == 1; }));
        }
    }
    // On the hub alone Escape closes nothing.
    ASSERT_TRUE(QmlView::waitFor([&] { return view->stacksStill(); }));
    QTest::keyClick(view->window, Qt::Key_Escape);
    EXPECT_EQ(AppNavigator::instance().depth(), 1);
    EXPECT_NE(view->find("AppShell"), nullptr);
}

} // namespace
