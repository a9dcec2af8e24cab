/*
 * Hides a page area from assistive technology while a modal popup is shown. The constructor
 * installs a factory that gives each layer its own accessible interface. Once the component is
 * complete, follow() attaches to the window's PopupWatch, and recount() copies its modal state
 * into m_covered. The interface stores nothing itself: it reads covered() on each query, so its
 * children vanish and return with that flag.
 */
#include "widgets/page_layer.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQmlProperty>
#include <QQuickWindow>

namespace {

// The items under `item` that have an accessible interface, through those that have none, as Qt
// Quick's own items list their accessible children.
void accessibleChildren(QQuickItem *item, QList<QQuickItem *> &into) {
    // A child with an interface ends the descent, as it answers for its own subtree; one without
    // is replaced by its nearest accessible descendants.
    for (QQuickItem *child : item->childItems()) {
        if (QAccessible::queryAccessibleInterface(child))
            into.append(child);
        else
            accessibleChildren(child, into);
    }
}

class PageLayerAccessible : public QAccessibleObject {
public:
    explicit PageLayerAccessible(PageLayer *layer) : QAccessibleObject(layer) {}

    PageLayer *layer() const { return static_cast<PageLayer *>(object()); }

    QWindow *window() const override { return layer()->window(); }

    // Climbs to the nearest ancestor with an interface. Reaching the window's root item means the
    // window itself is the parent; a layer outside any item tree has none.
    QAccessibleInterface *parent() const override {
        QQuickWindow *window = layer()->window();
        for (QQuickItem *up = layer()->parentItem(); up; up = up->parentItem()) {
            if (window && up == window->contentItem())
                return QAccessible::queryAccessibleInterface(window);
            if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(up))
                return face;
        }
        return nullptr;
    }

    // Rebuilt for each call, so childCount(), child() and indexOfChild() follow the same order and
    // the same covered state.
    QList<QQuickItem *> items() const {
        QList<QQuickItem *> found;
        if (!layer()->covered())
            accessibleChildren(layer(), found);
        return found;
    }

    int childCount() const override { return int(items().size()); }

    QAccessibleInterface *child(int index) const override {
        // The list may have shrunk since the caller asked for the count, so an old index gives
        // null instead of reading past the end.
        const QList<QQuickItem *> found = items();
        return index >= 0 && index < found.size() ? QAccessible::queryAccessibleInterface(found.at(index))
                                                  : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override {
        // An object that is not a QQuickItem casts to null, which the list never contains, so the
        // answer is -1.
        return child ? int(items().indexOf(qobject_cast<QQuickItem *>(child->object()))) : -1;
    }

    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Pane; }

    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !layer()->isVisible() || layer()->covered();
        return state;
    }

    QRect rect() const override {
        QQuickWindow *window = layer()->window();
        if (!window || !layer()->isVisible())
            return {};
        // Scene coordinates are relative to the window, while accessibility expects screen ones: a
        // 300x400 layer at (10, 20) in a window whose content starts at (100, 50) gives (110, 70),
        // 300x400.
        const QRectF scene = layer()->mapRectToScene(QRectF(0, 0, layer()->width(), layer()->height()));
        return QRect(window->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
    }
};

// Qt asks with each class name up the inheritance chain, so a type derived from PageLayer in QML
// still matches, and the static_cast holds.
QAccessibleInterface *pageLayerFactory(const QString &className, QObject *object) {
    if (className == QLatin1String(PageLayer::staticMetaObject.className()))
        return new PageLayerAccessible(static_cast<PageLayer *>(object));
    return nullptr;
}

} // namespace

PageLayer::PageLayer(QQuickItem *parent) : QQuickItem(parent) {
    // Before any interface of a layer is asked for: the first answer is cached for the item's life.
    static const bool installed = (QAccessible::installFactory(pageLayerFactory), true);
    Q_UNUSED(installed);
}

void PageLayer::componentComplete() {
    QQuickItem::componentComplete();
    // Qt Quick lists only the items that carry accessible properties, and goes through the others
    // to their children: without a role the layer would be gone through, not asked.
    QQmlProperty(this, QStringLiteral("Accessible.role"), qmlContext(this)).write(int(QAccessible::Pane));
    follow(window());
}

void PageLayer::itemChange(ItemChange change, const ItemChangeData &value) {
    QQuickItem::itemChange(change, value);
    // A window set during construction is left to componentComplete(), which calls follow()
    // itself.
    if (change == ItemSceneChange && isComponentComplete())
        follow(value.window);
}

void PageLayer::follow(QQuickWindow *window) {
    // Popups of the former window must no longer trigger recount() here. Without a window the
    // watch is null and the layer counts as uncovered.
    disconnect(m_watchLink);
    m_watch = PopupWatch::of(window);
    if (m_watch)
        m_watchLink = connect(m_watch, &PopupWatch::changed, this, &PageLayer::recount);
    // A modal popup may already be open in the new window, and no signal would announce it.
    recount();
}

void PageLayer::recount() {
    const bool covered = m_watch && m_watch->modalShown();
    if (covered == m_covered)
        return;
    // Stored before the event below, because a screen reader may query the children while handling
    // it and must get the new answer.
    m_covered = covered;
    emit coveredChanged();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, covered ? QAccessible::ObjectHide : QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&event);
    }
}
