#pragma once

#include "models/dm_call_record.h"
#include "services/wp_api_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <chrono>
#include <optional>

/// The process-wide controller of the one-to-one call: it finds incoming calls by polling the site,
/// holds the one current call as the site describes it, follows its status and carries out the
/// member's start, decline and hang-up. It carries no audio: answering and the microphone are not
/// offered by this controller.
///
/// The private-message pages call ensurePolling() when they open, show the call bar while `hasCall`
/// and start calls with startCall(); the call bar calls decline() and hangup().
class DmCallController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// The current call's site record (with `local_peer_name` and `local_peer_avatar` after a start);
    /// an empty object while there is no call.
    Q_PROPERTY(QVariantMap call READ callFields NOTIFY callChanged)
    Q_PROPERTY(bool hasCall READ hasCall NOTIFY callChanged)
    /// The current call's `status`; "" without a call.
    Q_PROPERTY(QString status READ status NOTIFY callChanged)
    /// The text of the last failure shown to the member; "" for none. It outlives the call.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    /// A start is under way.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    static constexpr std::chrono::milliseconds kPollInterval{3000};

    /// The one controller, made on first use and kept for the process.
    static DmCallController &instance();
    static DmCallController *create(QQmlEngine *, QJSEngine *);

    const std::optional<DmCallRecord> &call() const { return m_call; }
    QVariantMap callFields() const { return m_call ? m_call->fields.toVariantMap() : QVariantMap(); }
    bool hasCall() const { return m_call.has_value(); }
    QString status() const { return m_call ? m_call->status() : QString(); }
    QString error() const { return m_error; }
    bool busy() const { return m_busy; }

    /// The first call starts the 3 s incoming-call poll (its ticks do nothing while the application is
    /// in the background; it is never stopped); every call also refreshes once at once.
    Q_INVOKABLE void ensurePolling();
    /// One refresh: the current ringing or active call from the site, else the first incoming call.
    /// Never fails; a failed request changes nothing.
    QCoro::Task<> refreshIncoming();
    /// Calls a member and records the call with his name and avatar as the calling page knows them.
    /// While a start is under way or a call exists it only sets the error "Un appel est déjà en cours."
    /// and completes. A failure is kept as the error text and rethrown.
    QCoro::Task<> startCall(qint64 calleeId, QString name, QString avatarUrl);
    /// Declines the current call (nothing without a usable call id) and forgets it. Never fails.
    Q_INVOKABLE void decline();
    /// Hangs up (the request only with a usable call id) and forgets the call. Never fails.
    Q_INVOKABLE void hangup();

signals:
    void callChanged();
    void errorChanged();
    void busyChanged();
    /// After every change of the call, the error text or the busy flag.
    void changed();

private:
    friend struct DmCallControllerTesting;
    DmCallController();

    /// Stores a record from the site: an end status clears the call.
    void applyCall(const DmCallRecord &record);
    void clearCall();
    void setError(const QString &error);
    void setBusy(bool busy);
    QCoro::Task<> declineCall();
    QCoro::Task<> hangupCall();

    WpApiService m_api;
    QTimer *m_pollTimer = nullptr;
    std::chrono::milliseconds m_pollInterval = kPollInterval;
    std::optional<DmCallRecord> m_call;
    QString m_error;
    bool m_busy = false;
    // Bumped whenever a call begins or ends here; a poll reply sent under another generation is
    // dropped, so a reply already on its way when the member hung up cannot bring the call back.
    quint64 m_generation = 0;
};
