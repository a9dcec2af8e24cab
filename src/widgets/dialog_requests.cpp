/*
 * Carries dialogs asked for by C++ to whoever listens to openRequested and brings their value back
 * to an awaiting coroutine. open() makes the request and announces it, finish() stores the value
 * and emits finishedChanged, and wait() resumes on that signal to return the value. An owner's
 * destruction leads through close() into the same finish(), so a waiter is released in that case
 * too.
 */
#include "widgets/dialog_requests.h"

#include <QCoroSignal>
#include <QJSValue>

DialogRequest::DialogRequest(QUrl dialog, QVariantMap properties, QObject *owner)
    : m_dialog(std::move(dialog)), m_properties(std::move(properties)) {
    if (owner)
        connect(owner, &QObject::destroyed, this, &DialogRequest::close);
}

void DialogRequest::finish(const QVariant &result) {
    if (m_finished)
        return;
    // Set before the signal goes out, so a second finish() or close() returns early and the first
    // result stands.
    m_finished = true;
    // A value handed over from JavaScript arrives wrapped; undefined means no value.
    if (result.metaType() == QMetaType::fromType<QJSValue>()) {
        const QJSValue value = result.value<QJSValue>();
        if (!value.isUndefined() && !value.isNull())
            m_result = value.toVariant();
    } else {
        m_result = result;
    }
    emit finishedChanged();
}

void DialogRequest::close() {
    if (m_finished)
        return;
    // If a listener finishes the request during this signal, its result is kept and the finish()
    // below does nothing.
    emit closeRequested();
    // A host that is gone (or never built the dialog) cannot finish it.
    finish();
}

DialogRequests &DialogRequests::instance() {
    static DialogRequests *requests = new DialogRequests;
    return *requests;
}

DialogRequests *DialogRequests::create(QQmlEngine *, QJSEngine *) {
    DialogRequests *requests = &instance();
    QJSEngine::setObjectOwnership(requests, QJSEngine::CppOwnership);
    return requests;
}

DialogRequest *DialogRequests::open(const QUrl &dialog, const QVariantMap &properties, QObject *owner) {
    auto *request = new DialogRequest(dialog, properties, owner);
    request->setParent(this);
    QJSEngine::setObjectOwnership(request, QJSEngine::CppOwnership);
    // Queued, so deletion is only scheduled in a later event loop pass, after direct listeners of
    // finishedChanged have run.
    connect(request, &DialogRequest::finishedChanged, request, &QObject::deleteLater, Qt::QueuedConnection);
    emit openRequested(request);
    return request;
}

QCoro::Task<QVariant> DialogRequests::exec(QUrl dialog, QVariantMap properties, QObject *owner) {
    // A named pointer, not a temporary converted inside the co_await (GCC 12 coroutine pitfalls).
    const QPointer<DialogRequest> request = open(dialog, properties, owner);
    co_return co_await wait(request);
}

QCoro::Task<QVariant> DialogRequests::wait(QPointer<DialogRequest> request) {
    // A request may already have finished while open() was announcing it; awaiting a signal that
    // has already fired would never resume.
    if (request && !request->finished())
        co_await qCoro(request.data(), &DialogRequest::finishedChanged);
    // Deleted before it could be read: treated as closed without a value.
    if (!request)
        co_return QVariant();
    co_return request->result();
}
