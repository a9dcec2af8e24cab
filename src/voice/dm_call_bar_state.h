#pragma once

#include "models/dm_call_record.h"

#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

/// What the call bar shows of one call for the signed-in member: the other party, the status line
/// and which buttons stand. The bar sets `call` from the call controller and `myUserId` from its page.
class DmCallBarState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The call's site record; an empty object for none (the bar then shows nothing).
    Q_PROPERTY(QVariantMap call READ call WRITE setCall NOTIFY changed)
    /// The signed-in member's user id as the page knows it, 0 until known.
    Q_PROPERTY(int myUserId READ myUserId WRITE setMyUserId NOTIFY changed)
    /// The member's microphone is muted in the call.
    Q_PROPERTY(bool muted READ muted WRITE setMuted NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString picture READ picture NOTIFY changed)
    /// The label's first character upper-cased, "?" for an empty label.
    Q_PROPERTY(QString initial READ initial NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    /// A ringing call the member receives: "Refuser" and "Accepter".
    Q_PROPERTY(bool incoming READ incoming NOTIFY changed)
    /// A ringing call the member started.
    Q_PROPERTY(bool outgoing READ outgoing NOTIFY changed)
    /// An active call: the microphone button, then "Raccrocher".
    Q_PROPERTY(bool active READ active NOTIFY changed)
public:
    explicit DmCallBarState(QObject *parent = nullptr) : QObject(parent) {}

    QVariantMap call() const { return m_record.fields.toVariantMap(); }
    void setCall(const QVariantMap &call) { setRecord(DmCallRecord(QJsonObject::fromVariantMap(call))); }
    void setRecord(const DmCallRecord &record);
    qint64 myUserId() const { return m_myUserId; }
    void setMyUserId(qint64 id);
    bool muted() const { return m_muted; }
    void setMuted(bool muted);

    bool shown() const { return !m_record.fields.isEmpty(); }
    QString label() const;
    QString picture() const;
    QString initial() const;
    QString statusLine() const;
    bool incoming() const;
    bool outgoing() const;
    bool active() const;

signals:
    void changed();

private:
    DmCallRecord m_record;
    qint64 m_myUserId = 0;
    bool m_muted = false;
};
