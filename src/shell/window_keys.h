#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

/// The keys of the whole window that no single control owns:
/// - Enter and Return on a focused button (a Qt Quick button answers Space alone) press it the way
///   Space does, wherever it lies, dialogs and sheets included;
/// - Escape closes the topmost dialog, sheet or menu also when the focus lies outside it (a popup
///   hears Escape only with the focus inside; the page stack's Escape waits while one is open).
///   Window { WindowKeys { window: window } }
class WindowKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
public:
    explicit WindowKeys(QObject *parent = nullptr);

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);

signals:
    void windowChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool enter(const QKeyEvent *key);
    bool escape(const QKeyEvent *key);

    QPointer<QQuickWindow> m_window;
    /// The button that Enter pressed, which its release goes to (the focus may move in between).
    QPointer<QQuickItem> m_pressed;
};
