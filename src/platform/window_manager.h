#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

/// One display as the platform describes it, in logical pixels. The visible area is the part
/// without taskbars; a platform that cannot tell leaves it out.
struct DisplayInfo {
    QSizeF size;
    std::optional<QSizeF> visibleSize;
    std::optional<QPointF> visiblePosition;
};

/// The platform's window manager for the one main window: the operations start-up and the title bar
/// make, and the maximise / unmaximise / restore events. The Qt implementation drives a QWindow; tests
/// use a recording fake, so that the order of the calls can be checked without a display.
class WindowManager : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~WindowManager() override = default;

    virtual void ensureInitialized() = 0;
    virtual void waitUntilReadyToShow() = 0;
    /// Hidden: no system caption; the system's window buttons (snap, taskbar actions) stay available.
    virtual void setTitleBarStyleHidden(bool windowButtonVisible) = 0;
    virtual bool isFullScreen() = 0;
    virtual void setFullScreen(bool fullScreen) = 0;
    virtual bool isMaximized() = 0;
    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    virtual bool isMinimized() = 0;
    virtual void minimize() = 0;
    virtual void restore() = 0;
    virtual void setSize(QSizeF size) = 0;
    virtual QSizeF size() = 0;
    virtual void setPosition(QPointF position) = 0;
    virtual void setMinimumSize(QSizeF size) = 0;
    virtual void setBackgroundColor(int alpha, int red, int green, int blue) = 0;
    virtual void setSkipTaskbar(bool skip) = 0;
    virtual void setTitle(const QString &title) = 0;
    virtual void setResizable(bool resizable) = 0;
    /// Shows the window active, restoring it first when it is minimised.
    virtual void show() = 0;
    virtual void focus() = 0;
    virtual void close() = 0;
    /// Lets the system move the window with the pointer (the press that started the drag).
    virtual void startDragging() = 0;
    /// Lets the system resize the window from these edges with the pointer; a window without a
    /// system caption has no system borders to do it with.
    virtual void startResizing(Qt::Edges edges) = 0;

    // Screen queries of the window centring.
    virtual DisplayInfo primaryDisplay() = 0;
    virtual QList<DisplayInfo> allDisplays() = 0;
    virtual QPointF cursorScreenPoint() = 0;

    /// The process-wide window manager, installed by the program that owns the main window (none
    /// before that: callers then do nothing).
    static WindowManager *instance();
    static void setInstance(WindowManager *manager);

signals:
    void windowMaximized();
    void windowUnmaximized();
    void windowRestored();
};

/// The top-left position that centres a window of that size on the display under the pointer (else
/// the primary display), counted from the display's visible area; not rounded, not clamped.
QPointF centredWindowPosition(QSizeF windowSize, const DisplayInfo &primary,
                              const QList<DisplayInfo> &displays, QPointF cursor);

/// Initialises the window manager, prepares the main window before it is shown and starts showing it:
/// caption, normal state, size, centring, minimum size, transparent background, taskbar and title, in the
/// order the platform needs. `showLater` receives the show sequence, which the caller may run at once or
/// queue.
void prepareMainWindow(WindowManager &manager, const std::function<void(std::function<void()>)> &showLater);
