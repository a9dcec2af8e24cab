/*
 * Holds the process-wide window manager and brings the main window into a known state before it is
 * first shown. prepareMainWindow sets the size, reads it back and hands it with the display data
 * to centredWindowPosition, then passes the final show steps to the caller as a callback.
 */
#include "platform/window_manager.h"

#include <QPointer>

namespace {
// The QPointer clears itself when the manager is destroyed, so instance() then gives nullptr
// rather than a dangling pointer.
QPointer<WindowManager> &installed() {
    static QPointer<WindowManager> manager;
    return manager;
}

constexpr QSizeF kStartSize{1280, 720};
constexpr QSizeF kMinimumSize{900, 560};
} // namespace

WindowManager *WindowManager::instance() {
    return installed().data();
}

void WindowManager::setInstance(WindowManager *manager) {
    installed() = manager;
}

QPointF centredWindowPosition(QSizeF windowSize, const DisplayInfo &primary,
                              const QList<DisplayInfo> &displays, QPointF cursor) {
    // Stays in use when no display contains the pointer, or when the list is empty.
    const DisplayInfo *current = &primary;
    for (const DisplayInfo &display : displays) {
        // The display's rectangle starts at its visible corner but keeps its full size.
        const QPointF corner = display.visiblePosition.value_or(QPointF(0, 0));
        // The far edges are excluded: with two displays 1920 wide side by side, x = 1920 belongs
        // to the second one only.
        const bool inside = corner.x() <= cursor.x() && cursor.x() < corner.x() + display.size.width() &&
                            corner.y() <= cursor.y() && cursor.y() < corner.y() + display.size.height();
        if (inside) {
            current = &display;
            break;
        }
    }
    const QSizeF visible = current->visibleSize.value_or(current->size);
    const QPointF start = current->visiblePosition.value_or(QPointF(0, 0));
    // A 1280x720 window on a visible area of 1920x1040 starting at (0, 0) lands at (960 - 640, 520
    // - 360) = (320, 160).
    return {start.x() + visible.width() / 2 - windowSize.width() / 2,
            start.y() + (visible.height() / 2 - windowSize.height() / 2)};
}

void prepareMainWindow(WindowManager &manager, const std::function<void(std::function<void()>)> &showLater) {
    manager.ensureInitialized();
    manager.waitUntilReadyToShow();
    manager.setTitleBarStyleHidden(true);
    // The window leaves its special states first, so that the size and position below apply to a
    // normal window.
    if (manager.isFullScreen())
        manager.setFullScreen(false);
    if (manager.isMaximized())
        manager.unmaximize();
    if (manager.isMinimized())
        manager.restore();
    manager.setSize(kStartSize);
    // Read back because the platform may not grant exactly the requested size; the centring must
    // use the real one.
    const QSizeF size = manager.size();
    // In this order: the primary display, all displays, then the pointer.
    const DisplayInfo primary = manager.primaryDisplay();
    const QList<DisplayInfo> displays = manager.allDisplays();
    const QPointF cursor = manager.cursorScreenPoint();
    manager.setPosition(centredWindowPosition(size, primary, displays, cursor));
    manager.setMinimumSize(kMinimumSize);
    manager.setBackgroundColor(0, 0, 0, 0);
    manager.setSkipTaskbar(false);
    manager.setTitle(QStringLiteral("Zentrovia Messenger"));
    // The callback may be queued and run after the manager is gone; it then does nothing.
    QPointer<WindowManager> guarded(&manager);
    showLater([guarded] {
        if (!guarded)
            return;
        guarded->setTitleBarStyleHidden(true);
        guarded->setResizable(true);
        guarded->show();
        guarded->focus();
    });
}
