#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class QQuickItem;
class QQuickWindow;

/// The items that take the active focus, in order, as Tab (or Shift+Tab) is pressed again and again
/// in `window`, real key presses through the window. Stops when focus comes back to an item already
/// seen, when it stays where it is, or after `limit` presses.
QList<QQuickItem *> tabChain(QQuickWindow *window, bool backwards = false, int limit = 200);

/// Items under `root` that a pointer can use and that are on screen now: a MouseArea or an item with
/// a TapHandler, a button, a switch, a field, a combo box or a slider; hidden, disabled, clipped-away or
/// transparent ones are left out.
QList<QQuickItem *> pointerTargets(QQuickItem *root);

/// The accessible name that a screen reader reads for `item` (empty without one).
QString accessibleName(QQuickItem *item);
/// The accessible role of `item` (QAccessible::Role), or -1 without an interface.
int accessibleRole(QQuickItem *item);

/// One line per fault of the keyboard walk over `root`: a pointer target that no stop of `chain`
/// holds (itself or an ancestor; a list walked with the arrow keys whose current row is a stop holds
/// all its rows), a stop without an accessible name. Targets whose objectName is in `exempt` are not checked.
/// Empty when all is well.
QStringList keyboardFaults(QQuickItem *root, const QList<QQuickItem *> &chain,
                           const QSet<QString> &exempt = {});

/// A short description of `item` for a failure message: its type, objectName, text and position.
QString describeItem(QQuickItem *item);
