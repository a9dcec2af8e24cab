/*
 * Translates the application's window requests into calls on one QWindow and reports screens and
 * the cursor through Qt. Once that window is gone, setters do nothing and queries return false or
 * an empty size. State changes come back through onWindowStateChanged(), which compares each new
 * state with the last one to choose a signal.
 */
#include "platform/qt/qt_window_manager.h"

#include <QColor>
#include <QCursor>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <cmath>

namespace {
// Without a screen the result is a default DisplayInfo. The visible size and position leave out
// areas the system reserves, such as a taskbar.
DisplayInfo describe(const QScreen *screen) {
    DisplayInfo display;
    if (!screen)
        return display;
    display.size = screen->size();
    display.visibleSize = QSizeF(screen->availableSize());
    display.visiblePosition = QPointF(screen->availableGeometry().topLeft());
    return display;
}
} // namespace

QtWindowManager::QtWindowManager(QWindow *window, QObject *parent) : WindowManager(parent), m_window(window) {
    if (m_window) {
        // The starting state is taken over so that the first change is compared with the real one.
        m_lastState = m_window->windowState();
        connect(m_window, &QWindow::windowStateChanged, this, &QtWindowManager::onWindowStateChanged);
    }
}

// Emits at most one signal per change, and maximising comes first: minimised to maximised gives
// windowMaximized, not windowRestored, while full screen to normal gives none.
void QtWindowManager::onWindowStateChanged(Qt::WindowState state) {
    const Qt::WindowState previous = m_lastState;
    m_lastState = state;
    if (state == Qt::WindowMaximized)
        emit windowMaximized();
    else if (previous == Qt::WindowMaximized && state == Qt::WindowNoState)
        emit windowUnmaximized();
    else if (previous == Qt::WindowMinimized && state != Qt::WindowMinimized)
        emit windowRestored();
}

void QtWindowManager::setFlag(Qt::WindowType flag, bool on) {
    if (m_window)
        m_window->setFlag(flag, on);
}

// The QWindow exists and is not shown yet when start-up reaches these two.
void QtWindowManager::ensureInitialized() {}
void QtWindowManager::waitUntilReadyToShow() {}

void QtWindowManager::setTitleBarStyleHidden(bool windowButtonVisible) {
    setFlag(Qt::FramelessWindowHint, true);
    // Kept so that the system still offers minimise, maximise and close (taskbar menu, snapping).
    setFlag(Qt::WindowMinMaxButtonsHint, windowButtonVisible);
    setFlag(Qt::WindowCloseButtonHint, windowButtonVisible);
}

bool QtWindowManager::isFullScreen() {
    return m_window && m_window->windowState() == Qt::WindowFullScreen;
}

// Turning full screen off acts only on a full-screen window, so a maximised or minimised one keeps
// its state.
void QtWindowManager::setFullScreen(bool fullScreen) {
    if (!m_window)
        return;
    if (fullScreen)
        m_window->setWindowState(Qt::WindowFullScreen);
    else if (m_window->windowState() == Qt::WindowFullScreen)
        m_window->setWindowState(Qt::WindowNoState);
}

bool QtWindowManager::isMaximized() {
    return m_window && m_window->windowState() == Qt::WindowMaximized;
}

void QtWindowManager::maximize() {
    if (m_window)
        m_window->showMaximized();
}

void QtWindowManager::unmaximize() {
    if (m_window && m_window->windowState() == Qt::WindowMaximized)
        m_window->showNormal();
}

bool QtWindowManager::isMinimized() {
    return m_window && m_window->windowState() == Qt::WindowMinimized;
}

void QtWindowManager::minimize() {
    if (m_window)
        m_window->showMinimized();
}

// Returns to the normal state from any other, maximised and full screen included.
void QtWindowManager::restore() {
    if (m_window)
        m_window->setWindowState(Qt::WindowNoState);
}

// Fractions are rounded to the nearest pixel: a width of 800.6 becomes 801.
void QtWindowManager::setSize(QSizeF size) {
    if (m_window)
        m_window->resize(size.toSize());
}

QSizeF QtWindowManager::size() {
    return m_window ? QSizeF(m_window->size()) : QSizeF();
}

// Rounding down also holds left of or above the origin: 10.5 becomes 10 and -10.5 becomes -11,
// where a plain cast would give -10.
void QtWindowManager::setPosition(QPointF position) {
    // Qt places windows on whole logical pixels.
    if (m_window)
        m_window->setPosition(QPoint(int(std::floor(position.x())), int(std::floor(position.y()))));
}

void QtWindowManager::setMinimumSize(QSizeF size) {
    // Remembered even without a window, and needed by setResizable(), which overwrites the
    // window's own minimum.
    m_minimumSize = size.toSize();
    if (m_window)
        m_window->setMinimumSize(m_minimumSize);
}

void QtWindowManager::setBackgroundColor(int alpha, int red, int green, int blue) {
    // Only a Qt Quick window has this colour; other windows are left alone. QColor takes alpha
    // last.
    if (auto *quick = qobject_cast<QQuickWindow *>(m_window.data()))
        quick->setColor(QColor(red, green, blue, alpha));
}

void QtWindowManager::setSkipTaskbar(bool skip) {
    // A tool window is what keeps a window out of the taskbar on every Qt platform.
    setFlag(Qt::Tool, skip);
    // Qt::Tool includes the Qt::Window bit, so clearing it removes that bit too and it must be set
    // again.
    if (!skip)
        setFlag(Qt::Window, true);
}

void QtWindowManager::setTitle(const QString &title) {
    if (m_window)
        m_window->setTitle(title);
}

void QtWindowManager::setResizable(bool resizable) {
    if (!m_window)
        return;
    if (resizable) {
        // Gives back the minimum last asked for and lifts the maximum to 16777215, the largest
        // size Qt allows a window.
        m_window->setMinimumSize(m_minimumSize);
        m_window->setMaximumSize(QSize((1 << 24) - 1, (1 << 24) - 1));
    } else {
        // Equal minimum and maximum pin the window to its present size.
        m_window->setMinimumSize(m_window->size());
        m_window->setMaximumSize(m_window->size());
    }
}

void QtWindowManager::show() {
    if (!m_window)
        return;
    // show() alone would keep the minimised state, so that is cleared first.
    if (m_window->windowState() == Qt::WindowMinimized)
        m_window->setWindowState(Qt::WindowNoState);
    m_window->show();
    m_window->raise();
}

void QtWindowManager::focus() {
    if (m_window)
        m_window->requestActivate();
}

void QtWindowManager::close() {
    // Sends a close event, which the window may refuse.
    if (m_window)
        m_window->close();
}

void QtWindowManager::startDragging() {
    if (m_window)
        m_window->startSystemMove();
}

void QtWindowManager::startResizing(Qt::Edges edges) {
    // Resizing by an edge starts only in the normal state, not while maximised or full screen.
    if (m_window && m_window->windowState() == Qt::WindowNoState)
        m_window->startSystemResize(edges);
}

DisplayInfo QtWindowManager::primaryDisplay() {
    return describe(QGuiApplication::primaryScreen());
}

QList<DisplayInfo> QtWindowManager::allDisplays() {
    QList<DisplayInfo> displays;
    for (const QScreen *screen : QGuiApplication::screens())
        displays.append(describe(screen));
    return displays;
}

QPointF QtWindowManager::cursorScreenPoint() {
    return QCursor::pos();
}
