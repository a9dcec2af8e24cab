#include "shell/window_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaEnum>

namespace {
bool isEnter(const QKeyEvent *key) {
    // The keypad's Enter carries the keypad modifier; any other modifier means another shortcut.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool isButton(const QQuickItem *item) {
    return item && item->inherits("QQuickAbstractButton") && item->isEnabled() && item->isVisible();
}

void sendSpace(QQuickItem *button, QEvent::Type type) {
    QKeyEvent space(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(button, &space);
}

/// The item of the popup drawn above all others (tooltips aside), or nullptr. Popups draw their items
/// in the window's overlay: the highest z on top, and among equals the later child.
QQuickItem *topmostPopupItem(QQuickWindow *window) {
    QQuickItem *overlay = nullptr;
    for (QQuickItem *child : window->contentItem()->childItems()) {
        if (child->inherits("QQuickOverlay"))
            overlay = child;
    }
    if (!overlay)
        return nullptr;
    QQuickItem *top = nullptr;
    for (QQuickItem *child : overlay->childItems()) {
        if (!child->inherits("QQuickPopupItem") || !child->isVisible() || !child->parent() ||
            child->parent()->inherits("QQuickToolTip"))
            continue;
        if (!top || child->z() >= top->z())
            top = child;
    }
    return top;
}

bool closesOnEscape(const QObject *popup) {
    const QMetaObject *meta = popup->metaObject();
    const int index = meta->indexOfEnumerator("ClosePolicyFlag");
    if (index < 0)
        return false;
    const int flag = meta->enumerator(index).keyToValue("CloseOnEscape");
    return flag > 0 && (popup->property("closePolicy").toInt() & flag);
}
} // namespace

WindowKeys::WindowKeys(QObject *parent) : QObject(parent) {}

void WindowKeys::setWindow(QQuickWindow *window) {
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
    emit windowChanged();
}

bool WindowKeys::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_window || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (isEnter(key))
        return enter(key);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier &&
        event->type() == QEvent::KeyPress)
        return escape(key);
    return false;
}

bool WindowKeys::enter(const QKeyEvent *key) {
    if (key->type() == QEvent::KeyPress) {
        QQuickItem *focused = m_window->activeFocusItem();
        if (!isButton(focused))
            return false;
        // A held key clicks once, as a held Space does.
        if (!key->isAutoRepeat()) {
            m_pressed = focused;
            sendSpace(focused, QEvent::KeyPress);
        }
        return true;
    }
    if (key->isAutoRepeat())
        return m_pressed != nullptr;
    if (!m_pressed)
        return false;
    QQuickItem *button = m_pressed;
    m_pressed = nullptr;
    sendSpace(button, QEvent::KeyRelease);
    return true;
}

bool WindowKeys::escape(const QKeyEvent *key) {
    QQuickItem *top = topmostPopupItem(m_window);
    if (!top || key->isAutoRepeat())
        return false;
    QQuickItem *focused = m_window->activeFocusItem();
    // With the focus inside, the popup closes itself (and a control in it may take Escape first).
    if (focused && (focused == top || top->isAncestorOf(focused)))
        return false;
    QObject *popup = top->parent();
    if (!closesOnEscape(popup))
        return false;
    // A dialog is rejected, as its own Escape does; any other popup is closed.
    if (popup->metaObject()->indexOfMethod("reject()") >= 0)
        QMetaObject::invokeMethod(popup, "reject");
    else
        QMetaObject::invokeMethod(popup, "close");
    return true;
}
