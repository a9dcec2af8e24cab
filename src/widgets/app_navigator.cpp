/*
 * Lets C++ and QML open pages without knowing the view that holds the stack. push() wraps the page
 * in a NavigationRequest and announces it by signal; the view shows the page and later calls
 * finish() on the request, which stores the result and emits closed. The two coroutines wait for
 * that signal, so a request that is never finished leaves its waiter suspended.
 */
#include "widgets/app_navigator.h"

#include <QCoroSignal>
#include <QFile>
#include <QJSValue>

NavigationRequest::NavigationRequest(QUrl page, QVariantMap properties, Transition transition,
                                     QObject *parent)
    : QObject(parent), m_page(std::move(page)), m_properties(std::move(properties)),
      m_transition(transition) {}

// The first call wins: later ones return early, so the result stays as it was and closed is
// emitted once. m_finished is set before the signal, so its listeners already see the request as
// finished.
void NavigationRequest::finish(QObject *page) {
    if (m_finished)
        return;
    if (page) {
        const QVariant result = page->property("pageResult");
        // A QML `var` holding nothing reads as an undefined JS value.
        if (result.isValid() &&
            !(result.metaType() == QMetaType::fromType<QJSValue>() && result.value<QJSValue>().isUndefined()))
            m_result = result.metaType() == QMetaType::fromType<QJSValue>()
                           ? result.value<QJSValue>().toVariant()
                           : result;
    }
    m_finished = true;
    emit closed();
}

// Created on first use and never deleted, so no destructor runs at exit.
AppNavigator &AppNavigator::instance() {
    static AppNavigator *navigator = new AppNavigator;
    return *navigator;
}

AppNavigator *AppNavigator::create(QQmlEngine *, QJSEngine *) {
    AppNavigator *navigator = &instance();
    // Without this the QML engine would own its singleton and delete it on shutdown, while C++
    // still uses it.
    QJSEngine::setObjectOwnership(navigator, QJSEngine::CppOwnership);
    return navigator;
}

NavigationRequest *AppNavigator::push(const QUrl &page, const QVariantMap &properties,
                                      NavigationRequest::Transition transition) {
    auto *request = new NavigationRequest(page, properties, transition, this);
    QJSEngine::setObjectOwnership(request, QJSEngine::CppOwnership);
    // The request lives until its page has closed and everybody waiting has heard of it.
    connect(request, &NavigationRequest::closed, request, &QObject::deleteLater, Qt::QueuedConnection);
    // A directly connected slot runs inside this emit and may even finish the request there. The
    // pointer returned below stays valid because the deletion is queued.
    emit pushRequested(request);
    return request;
}

// The arguments are taken by value because a coroutine can outlive the caller's variables.
QCoro::Task<> AppNavigator::pushAndWait(QUrl page, QVariantMap properties,
                                        NavigationRequest::Transition transition) {
    QPointer<NavigationRequest> request = push(page, properties, transition);
    // An already finished request has emitted closed, so waiting for it now would never end.
    if (request && !request->finished())
        co_await qCoro(request.data(), &NavigationRequest::closed);
}

QCoro::Task<QVariant> AppNavigator::pushForResult(QUrl page, QVariantMap properties,
                                                  NavigationRequest::Transition transition) {
    QPointer<NavigationRequest> request = push(page, properties, transition);
    if (request && !request->finished())
        co_await qCoro(request.data(), &NavigationRequest::closed);
    // The request is deleted only after the closing has been heard (a queued deleteLater).
    co_return request ? request->result() : QVariant();
}

// Only asks: m_depth changes when the view reports back through setDepth().
void AppNavigator::pop() {
    emit popRequested();
}

void AppNavigator::popToRoot() {
    emit popToRootRequested();
}

void AppNavigator::setDepth(int depth) {
    if (depth == m_depth)
        return;
    m_depth = depth;
    emit depthChanged();
}

QUrl AppNavigator::page(const QString &module, const QString &name) {
    return QUrl(QStringLiteral("qrc:/Zentrovia/%1/%2.qml").arg(module, name));
}

// QFile knows resources by a leading colon, not by the qrc scheme: qrc:/a/B.qml is looked up as
// :/a/B.qml. A URL that is neither qrc nor a local file gives an empty path and so false.
bool AppNavigator::exists(const QUrl &file) {
    const QString path =
        file.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + file.path() : file.toLocalFile();
    return !path.isEmpty() && QFile::exists(path);
}
