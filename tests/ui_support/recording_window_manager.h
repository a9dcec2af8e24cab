/*
 * Stands in for the real window manager: each call adds its line to one shared list, setters for
 * state also change a field, and queries return the fields. A test sets the fields, runs the code,
 * then compares the list, where order counts. Queries are logged as well, so a test that asks a
 * question itself adds a line to what it compares.
 */
#pragma once

#include "platform/window_manager.h"

#include <QStringList>

/// A window manager that records every call as one line ("setSize 1280x720") and answers the queries
/// from its fields, so that tests can check the order and values without a display.
class RecordingWindowManager final : public WindowManager {
    Q_OBJECT
public:
    QStringList calls;
    bool fullScreen = false;
    bool maximized = false;
    bool minimized = false;
    QSizeF currentSize{800, 600};
    // Must stay above displays, whose initial value copies it. Changing primary later leaves
    // displays as it was, so a test with another screen sets both.
    DisplayInfo primary{QSizeF(1920, 1080), std::nullopt, std::nullopt};
    QList<DisplayInfo> displays{primary};
    QPointF cursor{100, 100};

    void ensureInitialized() override { calls << QStringLiteral("ensureInitialized"); }
    void waitUntilReadyToShow() override { calls << QStringLiteral("waitUntilReadyToShow"); }
    // A bool is written as a number: true gives "buttons=1", not "buttons=true".
    void setTitleBarStyleHidden(bool buttons) override {
        calls << QStringLiteral("setTitleBarStyle hidden buttons=%1").arg(buttons);
    }
    bool isFullScreen() override {
        calls << QStringLiteral("isFullScreen");
        return fullScreen;
    }
    // Changes the field without a signal, unlike maximize() and unmaximize().
    void setFullScreen(bool on) override {
        calls << QStringLiteral("setFullScreen %1").arg(on);
        fullScreen = on;
    }
    bool isMaximized() override {
        calls << QStringLiteral("isMaximized");
        return maximized;
    }
    // The field is set before the signal, so a slot that asks isMaximized() at once gets true. The
    // signal goes out even when the window was maximized already.
    void maximize() override {
        calls << QStringLiteral("maximize");
        maximized = true;
        emit windowMaximized();
    }
    void unmaximize() override {
        calls << QStringLiteral("unmaximize");
        maximized = false;
        emit windowUnmaximized();
    }
    bool isMinimized() override {
        calls << QStringLiteral("isMinimized");
        return minimized;
    }
    void minimize() override {
        calls << QStringLiteral("minimize");
        minimized = true;
    }
    // Clears the minimized flag alone; a window that was maximized stays so, and no signal is
    // sent.
    void restore() override {
        calls << QStringLiteral("restore");
        minimized = false;
    }
    // Whole numbers print without decimals: QSizeF(1280, 720) gives "setSize 1280x720", and the
    // next size() returns it.
    void setSize(QSizeF size) override {
        calls << QStringLiteral("setSize %1x%2").arg(size.width()).arg(size.height());
        currentSize = size;
    }
    // Logged as "getSize", not under the method's name; expected lists must use that word.
    QSizeF size() override {
        calls << QStringLiteral("getSize");
        return currentSize;
    }
    void setPosition(QPointF p) override {
        calls << QStringLiteral("setPosition %1,%2").arg(p.x()).arg(p.y());
    }
    // Logged only: a currentSize below the minimum is not enlarged.
    void setMinimumSize(QSizeF size) override {
        calls << QStringLiteral("setMinimumSize %1x%2").arg(size.width()).arg(size.height());
    }
    void setBackgroundColor(int a, int r, int g, int b) override {
        calls << QStringLiteral("setBackgroundColor %1,%2,%3,%4").arg(a).arg(r).arg(g).arg(b);
    }
    void setSkipTaskbar(bool skip) override { calls << QStringLiteral("setSkipTaskbar %1").arg(skip); }
    void setTitle(const QString &title) override { calls << QStringLiteral("setTitle ") + title; }
    void setResizable(bool on) override { calls << QStringLiteral("setResizable %1").arg(on); }
    void show() override { calls << QStringLiteral("show"); }
    void focus() override { calls << QStringLiteral("focus"); }
    void close() override { calls << QStringLiteral("close"); }
    void startDragging() override { calls << QStringLiteral("startDragging"); }
    // The edges are logged as their combined flag value: top (1) with left (2) gives
    // "startResizing 3".
    void startResizing(Qt::Edges edges) override {
        calls << QStringLiteral("startResizing %1").arg(int(edges));
    }
    DisplayInfo primaryDisplay() override {
        calls << QStringLiteral("primaryDisplay");
        return primary;
    }
    QList<DisplayInfo> allDisplays() override {
        calls << QStringLiteral("allDisplays");
        return displays;
    }
    QPointF cursorScreenPoint() override {
        calls << QStringLiteral("cursorScreenPoint");
        return cursor;
    }
};
