#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>

class WindowManager;

/// The state of the window's title bar: whether the window is maximised (as last learnt from the
/// window manager) and the update badge, with the actions of its buttons and drag area.
class TitleBarState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool maximized READ maximized NOTIFY maximizedChanged)
    Q_PROPERTY(QString maximizeTooltip READ maximizeTooltip NOTIFY maximizedChanged)
    Q_PROPERTY(QString maximizeIcon READ maximizeIcon NOTIFY maximizedChanged)
    Q_PROPERTY(int maximizeIconSize READ maximizeIconSize NOTIFY maximizedChanged)
    Q_PROPERTY(bool updatePending READ updatePending NOTIFY updateChanged)
    Q_PROPERTY(QString updateTooltip READ updateTooltip NOTIFY updateChanged)
public:
    explicit TitleBarState(QObject *parent = nullptr);

    bool maximized() const { return m_maximized; }
    QString maximizeTooltip() const;
    QString maximizeIcon() const;
    int maximizeIconSize() const;
    bool updatePending() const;
    QString updateTooltip() const;

    /// Pressing in the drag area: the system moves the window (not in full screen).
    Q_INVOKABLE void startDrag();
    /// The maximise / restore button and a double click in the drag area: asks the window manager
    /// for the state at this moment, then unmaximises or maximises.
    Q_INVOKABLE void toggleMaximize();
    Q_INVOKABLE void minimize();
    /// A press on the window's border: the system resizes the window from those edges (Qt::Edges).
    Q_INVOKABLE void startResize(int edges);
    Q_INVOKABLE void close();
    /// The update badge: the manual update check with its dialog or notification.
    Q_INVOKABLE void openUpdate();

    void classBegin() override {}
    void componentComplete() override;

    /// Asks the window manager whether the window is maximised and keeps the answer.
    void syncMaximized();

signals:
    void maximizedChanged();
    void updateChanged();

private:
    void setMaximized(bool maximized);
    WindowManager *manager() const;

    bool m_maximized = false;
};
