#pragma once

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

#include "widgets/popup_watch.h"

/// The area the pages live in. While a modal popup (dialog, sheet) shows in its window, the area and
/// everything in it leave the accessibility tree, so a screen reader reads the popup alone: the
/// popups themselves live in the window's overlay, outside the area.
///
/// Qt Quick 6.4 gives no way to take a subtree out of the tree: `Accessible.ignored` drops the item
/// but lifts its children to its parent. The area therefore answers for itself (an interface of its
/// own that reports no children while covered).
///   PageLayer { anchors.fill: parent; /* pages */ }
class PageLayer : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    /// Whether a modal popup covers the area now.
    Q_PROPERTY(bool covered READ covered NOTIFY coveredChanged)
public:
    explicit PageLayer(QQuickItem *parent = nullptr);

    bool covered() const { return m_covered; }

signals:
    void coveredChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void follow(QQuickWindow *window);
    void recount();

    QPointer<PopupWatch> m_watch;
    QMetaObject::Connection m_watchLink;
    bool m_covered = false;
};
