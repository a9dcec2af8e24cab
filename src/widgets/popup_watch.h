#pragma once

#include <QList>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

class QQuickWindow;

/// The popups that show in one window, read from its overlay (Qt Quick Controls' layer of popups):
/// one per window, made the first time someone asks.
class PopupWatch : public QObject {
    Q_OBJECT
public:
    static PopupWatch *of(QQuickWindow *window);

    /// Whether a modal popup (dialog, sheet) shows.
    bool modalShown() const { return m_modal; }
    /// Whether a popup other than a tooltip (menu, dialog, sheet) shows.
    bool popupShown() const { return m_popup; }

signals:
    void changed();

private:
    explicit PopupWatch(QQuickWindow *window);
    void watchOverlay();
    void recount();

    QQuickWindow *m_window;
    QPointer<QQuickItem> m_overlay;
    QMetaObject::Connection m_overlayLink;
    bool m_modal = false;
    bool m_popup = false;
};

/// What shows in the window of `item`, for views:
///   ShownPopups { id: popups; item: button }   // popups.modal, popups.any
class ShownPopups : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged)
    /// A modal popup (dialog, sheet) shows in the item's window.
    Q_PROPERTY(bool modal READ modal NOTIFY changed)
    /// A popup other than a tooltip (menu, dialog, sheet) shows in the item's window.
    Q_PROPERTY(bool any READ any NOTIFY changed)
public:
    using QObject::QObject;

    QQuickItem *item() const { return m_item; }
    void setItem(QQuickItem *item);
    bool modal() const { return m_watch && m_watch->modalShown(); }
    bool any() const { return m_watch && m_watch->popupShown(); }

signals:
    void itemChanged();
    void changed();

private:
    void follow(QQuickWindow *window);

    QPointer<QQuickItem> m_item;
    QPointer<PopupWatch> m_watch;
    QMetaObject::Connection m_windowLink;
    QMetaObject::Connection m_watchLink;
};
