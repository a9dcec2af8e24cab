#pragma once

#include "support/test_support.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QString>
#include <functional>
#include <memory>

class QQuickItem;

/// The application's main window (ZentroviaWindow.qml) with one view of the QML modules in it, shown
/// on the current platform (offscreen in tests).
struct QmlView {
    std::unique_ptr<QQmlApplicationEngine> engine;
    QPointer<QQuickWindow> window;

    /// Loads a QML file of the modules (e.g. "qrc:/Zentrovia/Shell/ZentroviaApp.qml") into a shown window.
    /// `beforeContent` runs once the window exists and before the view loads (e.g. to install a window
    /// manager over it, as start-up does).
    explicit QmlView(const QString &url, QSize size = QSize(1280, 720),
                     const std::function<void(QQuickWindow *)> &beforeContent = {});
    ~QmlView();
    /// The loaded view, or nullptr when it failed to load.
    QQuickItem *root() const;
    /// The first item with that objectName in the window's whole tree (popups and the title bar
    /// included), or nullptr.
    QQuickItem *find(const QString &objectName) const;
    /// Runs the event loop until `done` holds or `timeoutMs` has passed; gives `done()`.
    static bool waitFor(const std::function<bool()> &done, int timeoutMs = kStateWaitMs);
    /// Whether no page stack in the window is in a transition (a StackView takes no input meanwhile,
    /// so a click then is lost).
    bool stacksStill() const;
};
