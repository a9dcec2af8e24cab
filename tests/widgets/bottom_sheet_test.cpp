/*
 * Opens a bottom sheet inside a small QML host and drives it with real mouse and key events. The
 * host counts the choices and dismissals the sheet reports, and the tests read those counters back
 * as properties. Closing is animated, so a test waits for the sheet to become invisible before it
 * reads the final counts. A sheet that closes reports either a choice or a dismissal, not both.
 */
#include "support/test_support.h"
#include "ui_support/qml_host_file.h"
#include "ui_support/qml_view.h"

#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A page-sized host with one sheet whose row chooses "create"; the host counts what the sheet reports.
const char *kHost = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentrovia.Widgets

Item {
    id: host
    objectName: "host"
    property string lastChoice
    property int choices: 0
    property int dismissals: 0
    readonly property alias sheet: sheet

    BottomSheet {
        id: sheet
        title: "Statut de connexion"
        onChosen: value => { host.lastChoice = value; host.choices++ }
        onDismissed: host.dismissals++

        Rectangle {
            objectName: "sheetRow"
            Layout.fillWidth: true
            Layout.preferredHeight: 300
            TapHandler { onTapped: sheet.choose("create") }
        }
    }
}
)";

class BottomSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString url = writeQmlHost(dir, kHost);
        ASSERT_FALSE(url.isEmpty());
        view = std::make_unique<QmlView>(url, QSize(900, 600));
        ASSERT_NE(view->root(), nullptr);
        host = view->root();
        sheet = host->property("sheet").value<QObject *>();
        ASSERT_NE(sheet, nullptr);
    }

    // Being opened does not promise the final position. Tests that depend on it also wait for
    // "rise" to reach 1.0.
    void openSheet() {
        QMetaObject::invokeMethod(sheet, "open");
        ASSERT_TRUE(QmlView::waitFor([&] { return sheet->property("opened").toBool(); }));
    }
    bool waitClosed() {
        return QmlView::waitFor([&] { return !sheet->property("visible").toBool(); });
    }
    // Without a header this gives the point (0, 0), so a drag would then start in the window's
    // corner.
    QPoint headerCentre() const {
        QQuickItem *header = view->find(QStringLiteral("bottomSheetHeader"));
        return header ? header->mapToScene(QPointF(header->width() / 2, header->height() / 2)).toPoint()
                      : QPoint();
    }
    // Moves in ten timed steps, so the sheet sees a gradual drag and not one jump. The offsets use
    // whole-number division: 160 goes 16, 32 and on to 160, while 24 goes 2, 4, 7 and on to 24.
    // They count from the point pressed, even as the sheet moves.
    void drag(int dy) {
        const QPoint start = headerCentre();
        QTest::mousePress(view->window, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 10; ++step) {
            QTest::mouseMove(view->window, start + QPoint(0, dy * step / 10), 30);
        }
        QTest::mouseRelease(view->window, Qt::LeftButton, {}, start + QPoint(0, dy), 30);
    }
    int dismissals() const { return host->property("dismissals").toInt(); }

    // Holds the host's QML file. Declared before the view, so the folder is removed only after the
    // view has been destroyed.
    QTemporaryDir dir;
    std::unique_ptr<QmlView> view;
    QQuickItem *host = nullptr;
    QObject *sheet = nullptr;
};

TEST_F(BottomSheetTest, RisesFromTheBottomWithItsTitleAndReportsAChoiceAfterClosing) {
    openSheet();
    ASSERT_TRUE(QmlView::waitFor([&] { return sheet->property("rise").toDouble() == 1.0; }));
    // The sheet's lower edge must meet the host's exactly, which can be asked only once it has
    // fully risen.
    EXPECT_EQ(sheet->property("y").toDouble() + sheet->property("height").toDouble(), host->height());
    QQuickItem *title = view->find(QStringLiteral("bottomSheetTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), QString("Statut de connexion"));
    // Plain text shows any markup in a title as it is written, instead of rendering it.
    EXPECT_EQ(title->property("textFormat").toInt(), int(Qt::PlainText));

    QQuickItem *row = view->find(QStringLiteral("sheetRow"));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(view->window, Qt::LeftButton, {}, row->mapToScene({20, 20}).toPoint());
    // Read straight after the click, before the closing has had time to run, to pin the order:
    // first the sheet closes, then the choice is reported.
    EXPECT_EQ(host->property("choices").toInt(), 0) << "the choice waits for the sheet to close";
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(host->property("choices").toInt(), 1);
    EXPECT_EQ(host->property("lastChoice").toString(), QString("create"));
    EXPECT_EQ(dismissals(), 0);
}

// Three ways to dismiss, one after the other on the same sheet. The counter is not reset, so it
// must read 1, 2 and 3.
TEST_F(BottomSheetTest, ATapBesideItEscapeAndALongDragDismissIt) {
    openSheet();
    // Near the top of the 900 by 600 window, above the sheet that stands at its bottom edge.
    QTest::mouseClick(view->window, Qt::LeftButton, {}, QPoint(450, 20));
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(dismissals(), 1);

    openSheet();
    QTest::keyClick(view->window, Qt::Key_Escape);
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(dismissals(), 2);

    openSheet();
    drag(160);
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(dismissals(), 3);
    EXPECT_EQ(host->property("choices").toInt(), 0);
}

TEST_F(BottomSheetTest, AShortDragSpringsBack) {
    openSheet();
    // The drag starts at the header's centre, so the sheet must have stopped rising before that
    // point is measured.
    ASSERT_TRUE(QmlView::waitFor([&] { return sheet->property("rise").toDouble() == 1.0; }));
    drag(24);
    // Nothing signals that a dismissal did not happen, so the test waits a fixed time. That is
    // enough for the offset to return to exactly 0 and for a late dismissal to show.
    spinFor(400);
    EXPECT_TRUE(sheet->property("visible").toBool());
    EXPECT_EQ(sheet->property("dragOffset").toDouble(), 0.0);
    EXPECT_EQ(dismissals(), 0);
}

} // namespace
