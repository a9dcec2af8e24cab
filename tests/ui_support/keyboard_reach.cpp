/*
 * Presses Tab through a window, collects what a pointer can use, and compares the two to name the
 * controls a keyboard user can't get to. tabChain gives the focus stops, pointerTargets walks the
 * item tree, and keyboardFaults joins both and words its results with describeItem. Items are
 * recognised by class name and read through properties, so no private Qt header is needed, but a
 * class name that no longer matches silently counts as no control. The tree is read as it stands,
 * so the view should have settled first.
 */
#include "ui_support/keyboard_reach.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

// A read-only text takes no typing, so it is no target by itself; the text classes are settled
// here and never reach the list of controls below.
bool isPointerControl(const QQuickItem *item) {
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        return !item->property("readOnly").toBool();
    return item->inherits("QQuickAbstractButton") || item->inherits("QQuickComboBox") ||
           item->inherits("QQuickSlider") || item->inherits("QQuickSpinBox");
}

// A MouseArea whose acceptedButtons is 0 takes no clicks and is left out. Handlers are plain
// QObject children, so children() finds them where childItems() would not.
bool hasPointerHandler(const QQuickItem *item) {
    if (item->inherits("QQuickMouseArea"))
        return item->property("acceptedButtons").toInt() != 0;
    for (const QObject *child : item->children()) {
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool())
            return true;
    }
    return false;
}

// Whether any part of the item shows: inside the window and inside every clipping ancestor.
bool onScreen(QQuickItem *item) {
    if (!item->isVisible() || !item->isEnabled() || item->width() <= 0 || item->height() <= 0)
        return false;
    const QRectF own = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    QQuickWindow *window = item->window();
    if (!window || !own.intersects(QRectF(QPointF(0, 0), window->size())))
        return false;
    // opacity() and clip() tell of one item alone, so a faded or clipping ancestor is found only
    // by walking up. The item's own clip is skipped because it cuts its children, not itself.
    for (QQuickItem *up = item; up; up = up->parentItem()) {
        if (up->opacity() <= 0.01)
            return false;
        if (up != item && up->clip() &&
            !own.intersects(up->mapRectToScene(QRectF(0, 0, up->width(), up->height()))))
            return false;
    }
    return true;
}

// A hidden item ends the descent, since its children are hidden with it. One that fails onScreen
// does not: a child may be drawn outside its parent's rectangle.
void collectTargets(QQuickItem *item, QList<QQuickItem *> &found) {
    if (!item->isVisible())
        return;
    if ((isPointerControl(item) || hasPointerHandler(item)) && onScreen(item))
        found.append(item);
    // A control's own insides (a field's text, a button's ripple) are the control's.
    if (item->inherits("QQuickControl") && isPointerControl(item))
        return;
    for (QQuickItem *child : item->childItems())
        collectTargets(child, found);
}

} // namespace

QList<QQuickItem *> tabChain(QQuickWindow *window, bool backwards, int limit) {
    QList<QQuickItem *> chain;
    // The item focused at the start is not in the chain yet. With A focused among A, B and C, the
    // presses give B, C, A, and the fourth comes back to B and ends the walk.
    QQuickItem *last = window->activeFocusItem();
    for (int press = 0; press < limit; ++press) {
        QTest::keyClick(window, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::processEvents();
        QQuickItem *now = window->activeFocusItem();
        if (!now || now == last || chain.contains(now))
            break;
        chain.append(now);
        last = now;
    }
    return chain;
}

QList<QQuickItem *> pointerTargets(QQuickItem *root) {
    QList<QQuickItem *> found;
    if (root)
        collectTargets(root, found);
    return found;
}

QString accessibleName(QQuickItem *item) {
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

int accessibleRole(QQuickItem *item) {
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
    return face ? int(face->role()) : -1;
}

QString describeItem(QQuickItem *item) {
    if (!item)
        return QStringLiteral("(none)");
    QString type = QString::fromLatin1(item->metaObject()->className());
    // QML types carry a generated suffix: "Button_QMLTYPE_12" becomes "Button".
    type = type.section(QStringLiteral("_QML"), 0, 0);
    QString text = item->property("text").toString();
    if (text.isEmpty() && item->parentItem())
        text = item->parentItem()->property("text").toString();
    const QPointF at = item->mapToScene(QPointF(0, 0));
    QString line = QStringLiteral("%1 '%2'").arg(type, item->objectName());
    if (!text.isEmpty())
        line += QStringLiteral(" \"%1\"").arg(text.left(40));
    for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (!up->objectName().isEmpty()) {
            line += QStringLiteral(" in '%1'").arg(up->objectName());
            break;
        }
    }
    return line + QStringLiteral(" at %1,%2").arg(qRound(at.x())).arg(qRound(at.y()));
}

QStringList keyboardFaults(QQuickItem *root, const QList<QQuickItem *> &chain, const QSet<QString> &exempt) {
    QStringList faults;
    QSet<QQuickItem *> stops(chain.cbegin(), chain.cend());
    // A list or grid that is one stop gives the focus to its current row: the arrow keys reach
    // the others, so the view holds them all.
    for (QQuickItem *stop : chain) {
        // Every enclosing view with key navigation is added, not just the nearest, so a list
        // inside a list is held too.
        for (QQuickItem *up = stop->parentItem(); up; up = up->parentItem()) {
            if (up->inherits("QQuickItemView") && up->property("keyNavigationEnabled").toBool())
                stops.insert(up);
        }
    }
    for (QQuickItem *target : pointerTargets(root)) {
        if (exempt.contains(target->objectName()))
            continue;
        bool held = false;
        for (QQuickItem *up = target; up && !held; up = up->parentItem())
            held = stops.contains(up);
        if (!held)
            faults.append(QStringLiteral("not reachable by Tab: ") + describeItem(target));
    }
    for (QQuickItem *stop : chain) {
        if (accessibleName(stop).isEmpty())
            faults.append(QStringLiteral("no accessible name: ") + describeItem(stop));
    }
    return faults;
}
