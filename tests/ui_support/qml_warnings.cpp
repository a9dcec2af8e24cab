/*
 * Hooks Qt's global message handler in two ways: one fails the running test on a QML warning, the
 * other stores the warnings in a live collector. Both pass messages on to the handler they
 * replaced, so they chain. g_current tells them which one is in charge.
 */
#include "ui_support/qml_warnings.h"

#include <QMutexLocker>
#include <atomic>
#include <gtest/gtest.h>

namespace {
std::atomic<QmlWarnings *> g_current{nullptr};
QtMessageHandler g_beforeFailing = nullptr;

void failOnQmlWarning(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    // While a test collects them itself, it says which are expected.
    if (!g_current.load() && QmlWarnings::isQmlWarning(type, context, message))
        ADD_FAILURE() << "QML warning: " << message.toStdString();
    if (g_beforeFailing)
        g_beforeFailing(type, context, message);
}
} // namespace

bool QmlWarnings::isQmlWarning(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    const QLatin1String category(context.category ? context.category : "");
    // The category is null-checked because a QLatin1String is built from it. Messages outside the
    // two categories still count when they name a QML file.
    const bool fromQml = category == QLatin1String("qml") || category == QLatin1String("js") ||
                         message.contains(QLatin1String(".qml:"));
    return type != QtDebugMsg && type != QtInfoMsg && fromQml;
}

void QmlWarnings::failRunningTests() {
    g_beforeFailing = qInstallMessageHandler(&failOnQmlWarning);
}

QmlWarnings::QmlWarnings() {
    Q_ASSERT(!g_current.load());
    g_current = this;
    m_previous = qInstallMessageHandler(&QmlWarnings::handle);
}

QmlWarnings::~QmlWarnings() {
    // The old handler goes back first, so handle() stops receiving messages before g_current is
    // cleared.
    qInstallMessageHandler(m_previous);
    g_current = nullptr;
}

QStringList QmlWarnings::all() const {
    const QMutexLocker lock(&m_mutex);
    return m_warnings;
}

void QmlWarnings::handle(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    QmlWarnings *self = g_current.load();
    if (!self)
        return;
    if (isQmlWarning(type, context, message)) {
        // Qt may call the handler from any thread, hence the lock around the list.
        const QMutexLocker lock(&self->m_mutex);
        self->m_warnings.append(message);
    }
    if (self->m_previous)
        self->m_previous(type, context, message);
}
