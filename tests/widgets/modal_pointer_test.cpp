/*
 * Opens a bottom sheet and a dialog over a page that is tappable all over, clicks in or beside
 * each, and checks that the page underneath gets no press, click or tap. The QML scene counts what
 * leaks through in three integer properties, which the C++ side reads after each click. The
 * fixture writes the scene to a temporary directory and loads it in a view. The test walks a table
 * of cases against that one scene, so each case has to leave its popup closed for the next.
 */
#include "ui_support/qml_host_file.h"
#include "ui_support/qml_view.h"

#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A page whose whole area is tappable, as a message list is (a TapHandler like a reaction chip's and a
// MouseArea), with a sheet and a dialog above it. Their rows and buttons close them as the
// application's do.
const char *kHost = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentrovia.Widgets

Item {
    id: host
    objectName: "host"
    property int tapsBeneath: 0
    property int clicksBeneath: 0
    property int pressesBeneath: 0
    readonly property alias sheet: sheet
    readonly property alias dialog: dialog

    MouseArea {
        anchors.fill: parent
        onPressed: host.pressesBeneath++
        onClicked: host.clicksBeneath++
    }
    Item {
        anchors.fill: parent
        TapHandler { onTapped: host.tapsBeneath++ }
    }

    BottomSheet {
        id: sheet
        Rectangle {
            objectName: "sheetTapRow"
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            TapHandler { onTapped: sheet.choose("create") }
        }
        Button {
            objectName: "sheetButton"
            Layout.fillWidth: true
            text: "Enregistrer"
            onClicked: sheet.choose(true)
        }
        Item {
            objectName: "sheetBlank"
            Layout.fillWidth: true
            Layout.preferredHeight: 64
        }
    }

    Dialog {
        id: dialog
        anchors.centerIn: parent
        width: 400
        modal: true
        focus: true
        Overlay.modal: ModalScrim {}
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        title: "Créer un serveur"
        ColumnLayout {
            width: parent.width
            Rectangle {
                objectName: "dialogTapRow"
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                TapHandler { onTapped: dialog.close() }
            }
            Item {
                objectName: "dialogBlank"
                Layout.fillWidth: true
                Layout.preferredHeight: 80
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "dialogConfirm"
                text: "Créer"
                onClicked: dialog.close()
            }
        }
    }
}
)";

class ModalPointerTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so view and host are set whenever
    // a test starts.
    void SetUp() override {
        const QString url = writeQmlHost(dir, kHost);
        ASSERT_FALSE(url.isEmpty());
        view = std::make_unique<QmlView>(url, QSize(900, 600));
        ASSERT_NE(view->root(), nullptr);
        host = view->root();
    }

    // The host exposes its popups as alias properties, so a name without such a property gives
    // null here.
    QObject *popup(const char *name) const { return host->property(name).value<QObject *>(); }
    int beneath(const char *counter) const { return host->property(counter).toInt(); }

    // Declared before the view, so destroyed after it: the QML file stays on disk as long as the
    // view that loaded it.
    QTemporaryDir dir;
    std::unique_ptr<QmlView> view;
    QQuickItem *host = nullptr;
};

TEST_F(ModalPointerTest, ATapOnASheetOrADialogReachesNothingBeneath) {
    struct Case {
        const char *popup;
        const char *target; // nullptr: beside the popup, which closes it
        bool closes;
    };
    // Rows, buttons and a press beside close the popup, a blank area does not; closes picks
    // whether the test waits for the closing or closes the popup itself.
    const Case cases[] = {
        {"sheet", "sheetTapRow", true},   {"sheet", "sheetButton", true},   {"sheet", "sheetBlank", false},
        {"sheet", nullptr, true},         {"dialog", "dialogTapRow", true}, {"dialog", "dialogConfirm", true},
        {"dialog", "dialogBlank", false}, {"dialog", nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.popup) + " " + (c.target ? c.target : "beside"));
        QObject *shown = popup(c.popup);
        ASSERT_NE(shown, nullptr);
        QMetaObject::invokeMethod(shown, "open");
        ASSERT_TRUE(QmlView::waitFor([&] { return shown->property("opened").toBool(); }));
        // Half of the 900 pixel width, 10 pixels from the top. The cases without a target rely on
        // this point lying outside the popup.
        QPoint at(450, 10);
        if (c.target) {
            QQuickItem *target = view->find(QString::fromLatin1(c.target));
            ASSERT_NE(target, nullptr);
            at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        }
        QTest::mouseMove(view->window, at);
        QTest::mouseClick(view->window, Qt::LeftButton, {}, at);
        if (c.closes) {
            ASSERT_TRUE(QmlView::waitFor([&] { return !shown->property("visible").toBool(); }));
        }
        // The counters are not reset between cases, so one leak fails its own case and the later
        // ones too. Where the click closes the popup, they are read after the closing has ended,
        // which also catches a click let through on the way out.
        EXPECT_EQ(beneath("pressesBeneath"), 0);
        EXPECT_EQ(beneath("clicksBeneath"), 0);
        EXPECT_EQ(beneath("tapsBeneath"), 0);
        if (!c.closes) {
            QMetaObject::invokeMethod(shown, "close");
            ASSERT_TRUE(QmlView::waitFor([&] { return !shown->property("visible").toBool(); }));
        }
    }
}

} // namespace
