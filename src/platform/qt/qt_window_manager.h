/*
 * Holds a window it does not own together with the little state Qt does not keep for it: the
 * previous window state, needed to tell one transition from another, and the minimum size to
 * return to after resizing was locked.
 */
#pragma once

#include "platform/window_manager.h"

#include <QPointer>
#include <QWindow>

/// The window manager over one QWindow (the main Qt Quick window).
class QtWindowManager final : public WindowManager {
    Q_OBJECT
public:
    explicit QtWindowManager(QWindow *window, QObject *parent = nullptr);

    void ensureInitialized() override;
    void waitUntilReadyToShow() override;
    void setTitleBarStyleHidden(bool windowButtonVisible) override;
    bool isFullScreen() override;
    void setFullScreen(bool fullScreen) override;
    bool isMaximized() override;
    void maximize() override;
    void unmaximize() override;
    bool isMinimized() override;
    void minimize() override;
    void restore() override;
    void setSize(QSizeF size) override;
    QSizeF size() override;
    void setPosition(QPointF position) override;
    void setMinimumSize(QSizeF size) override;
    void setBackgroundColor(int alpha, int red, int green, int blue) override;
    void setSkipTaskbar(bool skip) override;
    void setTitle(const QString &title) override;
    void setResizable(bool resizable) override;
    void show() override;
    void focus() override;
    void close() override;
    void startDragging() override;
    void startResizing(Qt::Edges edges) override;
    DisplayInfo primaryDisplay() override;
    QList<DisplayInfo> allDisplays() override;
    QPointF cursorScreenPoint() override;

private:
    void onWindowStateChanged(Qt::WindowState state);
    // Shared by the title bar and taskbar setters; does nothing without a window.
    void setFlag(Qt::WindowType flag, bool on);

    // Becomes null by itself when the window is destroyed, which is why each use checks it first.
    QPointer<QWindow> m_window;
    // Updated on every state change, after the old value has been read.
    Qt::WindowState m_lastState = Qt::WindowNoState;
    QSize m_minimumSize;
};
