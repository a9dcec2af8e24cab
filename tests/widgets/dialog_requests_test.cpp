/*
 * Checks that a coroutine can open a QML dialog, wait for it and get its value back. SetUp writes
 * a small dialog to a temporary file and loads the window chrome whose "dialogHost" item takes it
 * in. Each test awaits exec() and then ends the dialog in one of three ways: by finishing its
 * request, with Escape, or by deleting the owner. After each ending the dialog object itself must
 * be gone.
 */
#include "support/test_support.h"
#include "ui_support/qml_view.h"
#include "widgets/dialog_requests.h"

#include <QCoreApplication>
#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A dialog that gives back what its field says when "ok" is pressed.
const char *kDialog = R"(
import QtQuick
import QtQuick.Controls
import Zentrovia.Widgets

Dialog {
    id: dialog
    objectName: "testDialog"
    property DialogRequest request
    property string greeting
    modal: true
    closePolicy: Popup.CloseOnEscape
    function ok() {
        request.finish(greeting + " !")
        close()
    }
}
)";

class DialogRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("TestDialog.qml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kDialog);
        // Closed before use, so that the whole text is on disk when the dialog is loaded by its
        // url.
        file.close();
        dialogUrl = QUrl::fromLocalFile(file.fileName());
        view = std::make_unique<QmlView>(QStringLiteral("qrc:/Zentrovia/Shell/AppWindowChrome.qml"));
        ASSERT_NE(view->root(), nullptr);
    }
    // Looked up afresh on each call and not kept, because the dialog is destroyed once it closes;
    // null then.
    QObject *dialog() const {
        QQuickItem *host = view->find(QStringLiteral("dialogHost"));
        return host ? host->findChild<QObject *>(QStringLiteral("testDialog")) : nullptr;
    }
    bool dialogGone() const {
        return QmlView::waitFor([&] {
            // Objects released with deleteLater() may not be deleted by merely processing events
            // here, so these deletions are delivered explicitly.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return dialog() == nullptr;
        });
    }

    // Members are destroyed in reverse order: the view goes first, and the folder with the
    // dialog's file after it.
    QTemporaryDir dir;
    QUrl dialogUrl;
    std::unique_ptr<QmlView> view;
};

TEST_F(DialogRequestsTest, TheDialogGetsItsPropertiesAndItsValueComesBack) {
    QObject owner;
    QVariant result;
    bool done = false;
    // The closure outlives the coroutine that it runs (a temporary one would not).
    const auto run = [&]() -> QCoro::Task<> {
        const QVariantMap properties{{"greeting", "Bonjour"}};
        result = co_await DialogRequests::instance().exec(dialogUrl, properties, &owner);
        done = true;
    };
    // The coroutine runs at once up to its co_await, so the dialog has already been requested when
    // the wait begins.
    auto waiting = run();
    ASSERT_TRUE(QmlView::waitFor([&] { return dialog() && dialog()->property("opened").toBool(); }));
    EXPECT_EQ(dialog()->property("greeting").toString(), QString("Bonjour"));
    // ok() finishes the request with "Bonjour" + " !" and closes the dialog; that text is what
    // exec() gives back.
    QMetaObject::invokeMethod(dialog(), "ok");
    ASSERT_TRUE(QmlView::waitFor([&] { return done; }));
    EXPECT_EQ(result.toString(), QString("Bonjour !"));
    EXPECT_TRUE(dialogGone());
}

TEST_F(DialogRequestsTest, EscapeGivesNoValueAndAnOwnerThatGoesAwayClosesTheDialog) {
    QObject owner;
    // Starts with a valid value, so that an invalid one afterwards can only have come from exec().
    QVariant result = QStringLiteral("unset");
    bool done = false;
    const QVariantMap none;
    const auto runFirst = [&]() -> QCoro::Task<> {
        result = co_await DialogRequests::instance().exec(dialogUrl, none, &owner);
        done = true;
    };
    auto first = runFirst();
    ASSERT_TRUE(QmlView::waitFor([&] { return dialog() && dialog()->property("opened").toBool(); }));
    QTest::keyClick(view->window, Qt::Key_Escape);
    ASSERT_TRUE(QmlView::waitFor([&] { return done; }));
    EXPECT_FALSE(result.isValid());
    // The first dialog must be gone before the second opens: both have the same object name, and
    // dialog() would find the old one.
    ASSERT_TRUE(dialogGone());

    // On the heap, so that it can be deleted while the dialog is still open.
    auto *leaving = new QObject;
    done = false;
    result = QStringLiteral("unset");
    const auto runSecond = [&]() -> QCoro::Task<> {
        result = co_await DialogRequests::instance().exec(dialogUrl, none, leaving);
        done = true;
    };
    auto second = runSecond();
    ASSERT_TRUE(QmlView::waitFor([&] { return dialog() && dialog()->property("opened").toBool(); }));
    delete leaving;
    EXPECT_TRUE(QmlView::waitFor([&] { return done; })) << "the request ends with its owner";
    EXPECT_FALSE(result.isValid());
    EXPECT_TRUE(dialogGone());
}

} // namespace
