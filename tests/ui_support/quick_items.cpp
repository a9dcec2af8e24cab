/*
 * Searches the Qt Quick item tree by objectName, depth first and parent before child, so an outer
 * item wins over one nested in it. The searches follow childItems(), the visual tree, and accept a
 * null start, which lets callers chain them without checks.
 */
#include "ui_support/quick_items.h"

#include "ui_support/qml_view.h"

#include <QQuickItem>

QQuickItem *findIn(QQuickItem *item, const QString &name) {
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findIn(child, name))
            return found;
    }
    return nullptr;
}

QQuickItem *visibleItem(QQuickItem *item, const QString &name) {
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    // A hidden branch was cut above, so a match further down is found even when a hidden twin
    // comes first.
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = visibleItem(child, name))
            return found;
    }
    return nullptr;
}

QQuickItem *findOnTop(const QmlView &view, const QString &name) {
    // Each missing link (no view, no pageStack, no current item) becomes nullptr, which findIn
    // turns into "not found".
    QQuickItem *stack = view.root() ? view.root()->property("pageStack").value<QQuickItem *>() : nullptr;
    return findIn(stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr, name);
}

QList<QQuickItem *> visibleItems(QQuickItem *item, const QString &name) {
    QList<QQuickItem *> found;
    if (!item || !item->isVisible())
        return found;
    if (item->objectName() == name)
        found.append(item);
    for (QQuickItem *child : item->childItems())
        found += visibleItems(child, name);
    return found;
}
