#include "ui_support/qml_warnings.h"

#include <QMutexLocker>
#include <atomic>

namespace {
std::atomic<QmlWarnings *> g_current{nullptr};
} // namespace

QmlWarnings::QmlWarnings() {
    Q_ASSERT(!g_current.load());
    g_current = this;
    m_previous = qInstallMessageHandler(&QmlWarnings::handle);
}

QmlWarnings::~QmlWarnings() {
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
    const QLatin1String category(context.category ? context.category : "");
    const bool fromQml = category == QLatin1String("qml") || category == QLatin1String("js") ||
                         message.contains(QLatin1String(".qml:"));
    if (type != QtDebugMsg && type != QtInfoMsg && fromQml) {
        const QMutexLocker lock(&self->m_mutex);
        self->m_warnings.append(message);
    }
    if (self->m_previous)
        self->m_previous(type, context, message);
}
