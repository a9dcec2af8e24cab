#include "voice/dm_call_controller.h"

#include "services/app_activity.h"
#include "utils/app_error.h"

#include <exception>

namespace {

bool isLive(const QString &status) {
    return status == QLatin1String("ringing") || status == QLatin1String("active");
}

bool hasEnded(const QString &status) {
    return status == QLatin1String("ended") || status == QLatin1String("declined") ||
           status == QLatin1String("missed") || status == QLatin1String("cancelled");
}

} // namespace

DmCallController::DmCallController() = default;

DmCallController &DmCallController::instance() {
    static DmCallController *controller = new DmCallController;
    return *controller;
}

DmCallController *DmCallController::create(QQmlEngine *, QJSEngine *) {
    DmCallController *controller = &instance();
    QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
    return controller;
}

void DmCallController::ensurePolling() {
    if (!m_pollTimer) {
        m_pollTimer = new QTimer(this);
        m_pollTimer->setInterval(m_pollInterval);
        connect(m_pollTimer, &QTimer::timeout, this, [this] {
            if (AppActivity::instance().foreground())
                refreshIncoming();
        });
        m_pollTimer->start();
    }
    refreshIncoming();
}

QCoro::Task<> DmCallController::refreshIncoming() {
    // The controller lives for the whole process: `this` outlives every request.
    if (m_busy && status() == QLatin1String("active"))
        co_return;
    const quint64 generation = m_generation;
    const WpApiService api = m_api;
    try {
        if (m_call && isLive(m_call->status())) {
            const qint64 id = m_call->id();
            if (id > 0) {
                const QJsonObject reply = co_await api.fetchDmCall(id);
                const QJsonValue call = reply.value(QStringLiteral("call"));
                if (call.isObject() && generation == m_generation)
                    applyCall(DmCallRecord(call.toObject()));
            }
            co_return;
        }
        const QList<DmCallRecord> incoming = co_await api.fetchIncomingDmCalls();
        if (!incoming.isEmpty() && generation == m_generation)
            applyCall(incoming.first());
    } catch (...) {
        // A failed refresh changes nothing; the next tick tries again.
    }
}

QCoro::Task<> DmCallController::startCall(qint64 calleeId, QString name, QString avatarUrl) {
    if (m_busy || m_call) {
        setError(tr("Un appel est déjà en cours."));
        co_return;
    }
    setBusy(true);
    setError(QString());
    const WpApiService api = m_api;
    std::exception_ptr failure;
    try {
        const QJsonObject reply = co_await api.startDmCall(calleeId);
        const QJsonValue call = reply.value(QStringLiteral("call"));
        if (!call.isObject())
            throw AppError(tr("Réponse appel invalide."));
        applyCall(DmCallRecord(call.toObject()).withLocalPeer(name, avatarUrl));
    } catch (const std::exception &error) {
        failure = std::current_exception();
        setError(errorDisplay(error));
    }
    setBusy(false);
    if (failure)
        std::rethrow_exception(failure);
}

void DmCallController::decline() {
    declineCall();
}

void DmCallController::hangup() {
    hangupCall();
}

QCoro::Task<> DmCallController::declineCall() {
    const qint64 id = m_call ? m_call->id() : 0;
    if (id < 1)
        co_return;
    ++m_generation;
    const WpApiService api = m_api;
    try {
        co_await api.declineDmCall(id);
    } catch (...) {
        // Declined or not on the site, the member is done with this call.
    }
    if (m_call && m_call->id() == id)
        clearCall();
}

QCoro::Task<> DmCallController::hangupCall() {
    const qint64 id = m_call ? m_call->id() : 0;
    ++m_generation;
    if (id > 0) {
        const WpApiService api = m_api;
        try {
            co_await api.hangupDmCall(id);
        } catch (...) {
            // As for a decline: the local call ends whatever the site answered.
        }
        if (!m_call || m_call->id() != id)
            co_return;
    }
    clearCall();
}

void DmCallController::applyCall(const DmCallRecord &record) {
    if (hasEnded(record.status())) {
        if (m_call)
            clearCall();
        return;
    }
    if (!m_call || m_call->id() != record.id())
        ++m_generation;
    if (m_call && *m_call == record)
        return;
    m_call = record;
    emit callChanged();
    emit changed();
}

void DmCallController::clearCall() {
    ++m_generation;
    if (!m_call)
        return;
    m_call.reset();
    emit callChanged();
    emit changed();
}

void DmCallController::setError(const QString &error) {
    if (error != m_error) {
        m_error = error;
        emit errorChanged();
    }
    emit changed();
}

void DmCallController::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
    emit changed();
}
