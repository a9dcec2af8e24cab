#include "widgets/popup_watch.h"

#include <QQuickWindow>

PopupWatch *PopupWatch::of(QQuickWindow *window) {
    if (!window)
        return nullptr;
    if (auto *watch = window->findChild<PopupWatch *>(QString(), Qt::FindDirectChildrenOnly))
        return watch;
    return new PopupWatch(window);
}

PopupWatch::PopupWatch(QQuickWindow *window) : QObject(window), m_window(window) {
    // The overlay is made with the first popup, as a child of the window's root item. It joins the
    // root while it is still being made, as a plain item: it is looked for once that has ended.
    connect(window->contentItem(), &QQuickItem::childrenChanged, this, &PopupWatch::watchOverlay,
            Qt::QueuedConnection);
    watchOverlay();
}

void PopupWatch::watchOverlay() {
    // The window clears its root item before deleting it: its children leave it afterwards.
    QQuickItem *overlay = nullptr;
    if (QQuickItem *root = m_window->contentItem()) {
        for (QQuickItem *child : root->childItems()) {
            if (child->inherits("QQuickOverlay"))
                overlay = child;
        }
    }
    if (overlay != m_overlay) {
        disconnect(m_overlayLink);
        m_overlay = overlay;
        if (overlay)
            m_overlayLink = connect(overlay, &QQuickItem::childrenChanged, this, &PopupWatch::watchOverlay,
                                    Qt::QueuedConnection);
    }
    // A popup's item stays in the overlay once shown, hidden while the popup is closed.
    if (overlay) {
        for (QQuickItem *child : overlay->childItems()) {
            if (child->inherits("QQuickPopupItem"))
                connect(child, &QQuickItem::visibleChanged, this, &PopupWatch::recount, Qt::UniqueConnection);
        }
    }
    recount();
}

void PopupWatch::recount() {
    bool modal = false;
    bool popup = false;
    if (m_overlay && m_window->contentItem()) {
        for (QQuickItem *child : m_overlay->childItems()) {
            // A popup's item is the child of the popup itself, which says whether it is modal.
            QObject *owner = child->parent();
            if (!child->isVisible() || !child->inherits("QQuickPopupItem") || !owner ||
                owner->inherits("QQuickToolTip"))
                continue;
            popup = true;
            modal = modal || owner->property("modal").toBool();
        }
    }
    if (modal == m_modal && popup == m_popup)
        return;
    m_modal = modal;
    m_popup = popup;
    emit changed();
}

void ShownPopups::setItem(QQuickItem *item) {
    if (item == m_item)
        return;
    if (m_item)
        disconnect(m_windowLink);
    m_item = item;
    if (item)
        m_windowLink = connect(item, &QQuickItem::windowChanged, this, &ShownPopups::follow);
    follow(item ? item->window() : nullptr);
    emit itemChanged();
}

void ShownPopups::follow(QQuickWindow *window) {
    PopupWatch *watch = PopupWatch::of(window);
    if (watch == m_watch)
        return;
    disconnect(m_watchLink);
    const bool before[] = {modal(), any()};
    m_watch = watch;
    if (watch)
        m_watchLink = connect(watch, &PopupWatch::changed, this, &ShownPopups::changed);
    if (before[0] != modal() || before[1] != any())
        emit changed();
}
