#pragma once

#include <QList>
#include <QString>

class QQuickItem;
struct QmlView;

/// The first item named `name` in the tree under `item` (itself included), or nullptr.
QQuickItem *findIn(QQuickItem *item, const QString &name);
/// The first visible item named `name` under `item` (itself included), or nullptr: views often build
/// one item per layout and hide the others.
QQuickItem *visibleItem(QQuickItem *item, const QString &name);
/// Every visible item named `name` under `item`, in the tree's order.
QList<QQuickItem *> visibleItems(QQuickItem *item, const QString &name);
/// The first item named `name` on the page on top of the window's page stack (the pages below may
/// hold items of that name too), or nullptr.
QQuickItem *findOnTop(const QmlView &view, const QString &name);
