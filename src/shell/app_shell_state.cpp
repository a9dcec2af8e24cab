/*
 * Opens pages as coroutines that wait for the page to close and then reload the member's session,
 * and starts one update check after the shell has drawn. The check needs a completed component, a
 * view and a window for that view, which can come in any order. Completion, a new view and the
 * view's change of window therefore each call watchFirstFrame(), and the last one to arrive
 * connects to the window's frames. m_started and m_launchCheckDone go from false to true once and
 * are not reset.
 */
#include "shell/app_shell_state.h"

#include "services/app_activity.h"
#include "services/app_update_service.h"
#include "services/member_session.h"
#include "widgets/app_navigator.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <algorithm>

void startLaunchUpdateCheck(QObject *context) {
    AppUpdateService::instance()->startCheckOnLaunch(context);
}

AppShellState::AppShellState(QObject *parent) : QObject(parent) {}

void AppShellState::componentComplete() {
    if (m_started)
        return;
    // Has to be set before watchFirstFrame() below, which returns at once while it is false.
    m_started = true;
    // Registered for the life of the application: the shell lives as long as the application view.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &AppShellState::applyApplicationState);
    // The signal reports only later changes, so the starting value is set by hand.
    AppActivity::instance().setForeground(true);
    MemberSession::instance().refresh();
    watchFirstFrame();
}

void AppShellState::applyApplicationState(Qt::ApplicationState state) {
    AppActivity::instance().setForeground(state == Qt::ApplicationActive);
}

void AppShellState::setView(QQuickItem *view) {
    if (view == m_view)
        return;
    // Without this, a replaced view that later changes window would still call watchFirstFrame().
    if (m_view)
        disconnect(m_view, nullptr, this, nullptr);
    m_view = view;
    if (m_view)
        connect(m_view, &QQuickItem::windowChanged, this, &AppShellState::watchFirstFrame);
    emit viewChanged();
    watchFirstFrame();
}

void AppShellState::setWindowWidth(qreal width) {
    if (qFuzzyCompare(width, m_windowWidth))
        return;
    m_windowWidth = width;
    emit windowWidthChanged();
}

void AppShellState::watchFirstFrame() {
    if (!m_started || m_launchCheckDone || m_frameConnection || !m_view || !m_view->window())
        return;
    // Qt Quick may emit frameSwapped from its render thread; the queued connection brings the call
    // to this object's thread, where the members can be used without a lock.
    m_frameConnection = connect(m_view->window(), &QQuickWindow::frameSwapped, this,
                                &AppShellState::onFirstFrame, Qt::QueuedConnection);
}

void AppShellState::onFirstFrame() {
    disconnect(m_frameConnection);
    // Clearing the handle lets watchFirstFrame() connect again if the view has lost its window by
    // now and gets another later.
    m_frameConnection = {};
    // Only a shell that is still shown starts the check.
    if (m_launchCheckDone || !m_view || !m_view->window())
        return;
    m_launchCheckDone = true;
    startLaunchUpdateCheck(this);
    emit launchCheckStarted();
}

QUrl AppShellState::sectionPage(ZentroviaShellSection::Value section) {
    switch (section) {
    case ZentroviaShellSection::Home:
        return AppNavigator::page(QStringLiteral("News"), QStringLiteral("HomeScreen"));
    case ZentroviaShellSection::Games:
        return AppNavigator::page(QStringLiteral("News"), QStringLiteral("GamesScreen"));
    case ZentroviaShellSection::Community:
        return AppNavigator::page(QStringLiteral("Community"), QStringLiteral("CommunityScreen"));
    case ZentroviaShellSection::Account:
        break;
    }
    // Account leaves the switch to end here, as does a value outside the enum.
    return AppNavigator::screen(QStringLiteral("ProfileScreen"));
}

void AppShellState::openSection(int section) {
    // Out-of-range indexes go to the nearest section: -1 opens Home and 7 opens Account. The
    // returned task is dropped, but a QCoro task starts at once and runs on without its handle.
    openSectionAndWait(static_cast<ZentroviaShellSection::Value>(std::clamp(section, 0, 3)));
}

QCoro::Task<> AppShellState::openSectionAndWait(ZentroviaShellSection::Value section) {
    // The shell can be destroyed while the page is open; the guarded pointer then reads null and
    // the reload is skipped.
    QPointer<AppShellState> self(this);
    const auto transition =
        wide() ? NavigationRequest::Transition::SectionRise : NavigationRequest::Transition::SectionSlide;
    co_await AppNavigator::instance().pushAndWait(sectionPage(section), {}, transition);
    if (!self)
        co_return;
    co_await MemberSession::instance().reload();
}

void AppShellState::openEditProfile() {
    openEditProfileAndWait();
}

QCoro::Task<> AppShellState::openEditProfileAndWait() {
    if (!MemberSession::instance().signedIn()) {
        // The section coroutine does its own reload when its page closes, so returning right after
        // it avoids a second one.
        co_await openSectionAndWait(ZentroviaShellSection::Account);
        co_return;
    }
    QPointer<AppShellState> self(this);
    co_await AppNavigator::instance().pushAndWait(AppNavigator::screen(QStringLiteral("EditProfileScreen")));
    if (!self)
        co_return;
    co_await MemberSession::instance().reload();
}
