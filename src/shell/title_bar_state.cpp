/*
 * Mirrors the window's maximised state for the title bar and passes its button and drag actions on
 * to the window manager. Commands do not touch m_maximized: it follows the manager's signals and
 * syncMaximized(), through setMaximized(). Update information is not stored here but read from the
 * update service on each call. Without a window manager, the window actions do nothing and the
 * state stays not maximised.
 */
#include "shell/title_bar_state.h"

#include "platform/window_manager.h"
#include "services/app_update_service.h"

TitleBarState::TitleBarState(QObject *parent) : QObject(parent) {}

WindowManager *TitleBarState::manager() const {
    return WindowManager::instance();
}

void TitleBarState::componentComplete() {
    if (WindowManager *wm = manager()) {
        connect(wm, &WindowManager::windowMaximized, this, [this] { setMaximized(true); });
        connect(wm, &WindowManager::windowUnmaximized, this, [this] { setMaximized(false); });
        // A restored window may come back maximised or not, so the manager is asked instead of
        // assuming a value.
        connect(wm, &WindowManager::windowRestored, this, &TitleBarState::syncMaximized);
    }
    // Reads the state the window already has, which no signal has reported to this object.
    syncMaximized();
    // Connections end with this object, which is what removing the listeners on disposal means.
    connect(AppUpdateService::instance(), &AppUpdateService::changed, this, &TitleBarState::updateChanged);
}

void TitleBarState::syncMaximized() {
    if (WindowManager *wm = manager())
        setMaximized(wm->isMaximized());
}

void TitleBarState::setMaximized(bool maximized) {
    // A signal and a sync can report the same value; the guard keeps bindings from being
    // re-evaluated for nothing.
    if (maximized == m_maximized)
        return;
    m_maximized = maximized;
    emit maximizedChanged();
}

QString TitleBarState::maximizeTooltip() const {
    return m_maximized ? tr("Restaurer") : tr("Agrandir");
}

QString TitleBarState::maximizeIcon() const {
    return m_maximized ? QStringLiteral("filter_none") : QStringLiteral("crop_square");
}

int TitleBarState::maximizeIconSize() const {
    return m_maximized ? 12 : 14;
}

bool TitleBarState::updatePending() const {
    return AppUpdateService::instance()->hasPending();
}

QString TitleBarState::updateTooltip() const {
    const auto &pending = AppUpdateService::instance()->pending();
    if (!pending)
        return {};
    // Version 1.4.2 with build 37 reads "v1.4.2+37"; with nothing pending the text is empty.
    return tr("Mise à jour v%1+%2 disponible").arg(pending->version).arg(pending->build);
}

void TitleBarState::startDrag() {
    WindowManager *wm = manager();
    if (wm && !wm->isFullScreen())
        wm->startDragging();
}

void TitleBarState::toggleMaximize() {
    WindowManager *wm = manager();
    if (!wm)
        return;
    if (wm->isMaximized())
        wm->unmaximize();
    else
        wm->maximize();
}

void TitleBarState::minimize() {
    if (WindowManager *wm = manager())
        wm->minimize();
}

void TitleBarState::startResize(int edges) {
    // The edges arrive from QML as a bit mask: 3 is the top edge (1) plus the left edge (2), the
    // top-left corner.
    if (WindowManager *wm = manager())
        wm->startResizing(Qt::Edges(edges));
}

void TitleBarState::close() {
    if (WindowManager *wm = manager())
        wm->close();
}

void TitleBarState::openUpdate() {
    AppUpdateService::instance()->startCheckAndPrompt(this);
}
