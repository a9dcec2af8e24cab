#pragma once

#include "widgets/shell_section.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QQuickItem>

/// The shell's state: the opening of the sections above the hub, the member's reloads (at start and
/// after every section page, which the hub follows through MemberSession), the activity flag from the
/// application's lifecycle and the update check after the first frame.
class AppShellState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    /// The shell's view; the update check waits for its first frame.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)
    /// The window's width in logical pixels.
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
    /// The window is at least 900 logical pixels wide.
    Q_PROPERTY(bool wide READ wide NOTIFY windowWidthChanged)
public:
    static constexpr qreal kWideWidth = 900;

    explicit AppShellState(QObject *parent = nullptr);

    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    qreal windowWidth() const { return m_windowWidth; }
    void setWindowWidth(qreal width);
    bool wide() const { return m_windowWidth >= kWideWidth; }

    /// Pushes the section's page above the hub, waits for it to close, then reloads the profile.
    Q_INVOKABLE void openSection(int section);
    QCoro::Task<> openSectionAndWait(ZentroviaShellSection::Value section);
    /// The edit-profile form when signed in, else the account section.
    Q_INVOKABLE void openEditProfile();
    QCoro::Task<> openEditProfileAndWait();

    /// The page a section opens: the news module's home and games pages, the community feed, the
    /// member's own profile page.
    static QUrl sectionPage(ZentroviaShellSection::Value section);
    /// Sets the activity flag from a lifecycle state: true only for the resumed (active) state.
    static void applyApplicationState(Qt::ApplicationState state);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void viewChanged();
    void windowWidthChanged();
    /// The launch update check has been started (after the first frame).
    void launchCheckStarted();

private:
    void watchFirstFrame();
    void onFirstFrame();

    QPointer<QQuickItem> m_view;
    qreal m_windowWidth = 0;
    bool m_started = false;
    bool m_launchCheckDone = false;
    QMetaObject::Connection m_frameConnection;
};

/// Starts the update service's launch check for a view (the shell), without waiting for it.
void startLaunchUpdateCheck(QObject *context);
