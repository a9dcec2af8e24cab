/*
 * Opens the application's window with one view in it and lets tests look into it and wait on it.
 * The constructor loads the window's QML, sizes it, runs the caller's hook, then sets the content
 * and shows it. If the window fails to load, it stays null and the other methods answer with
 * nullptr or true instead of failing, so a test should check root() first.
 */
#include "ui_support/qml_view.h"

#include "ui_support/quick_items.h"

#include "platform/qt/site_image_network.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QThread>
#include <algorithm>

QmlView::QmlView(const QString &url, QSize size, const std::function<void(QQuickWindow *)> &beforeContent)
    : engine(std::make_unique<QQmlApplicationEngine>()) {
    // The engine does not own the factory, so it is static to outlive the engine, and it is set
    // before load() creates any network access.
    static SiteImageNetworkFactory imageNetwork;
    engine->addImportPath(QStringLiteral("qrc:/"));
    engine->setNetworkAccessManagerFactory(&imageNetwork);
    engine->load(QUrl(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaWindow.qml")));
    if (engine->rootObjects().isEmpty())
        return;
    window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
    if (!window)
        return;
    window->resize(size);
    if (beforeContent)
        beforeContent(window);
    window->setProperty("content", QUrl(url));
    window->show();
}

QmlView::~QmlView() {
    if (window)
        window->close();
}

QQuickItem *QmlView::root() const {
    return window ? window->property("view").value<QQuickItem *>() : nullptr;
}

QQuickItem *QmlView::find(const QString &objectName) const {
    return window ? findIn(window->contentItem(), objectName) : nullptr;
}
bool QmlView::stacksStill() const {
    std::function<bool(QQuickItem *)> still = [&](QQuickItem *item) {
        if (item->inherits("QQuickStackView") && item->property("busy").toBool())
            return false;
        const QList<QQuickItem *> children = item->childItems();
        return std::all_of(children.begin(), children.end(), still);
    };
    return !window || still(window->contentItem());
}

bool QmlView::waitFor(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the first wait, and once more after the timeout, so a change
    // made by the last round of events still counts.
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}
