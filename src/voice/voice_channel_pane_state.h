#pragma once

#include "utils/json_utils.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

/// The voice-channel pane's state in its first form: the channel's limit line and the members that
/// the occupancy store holds for it (the pane does not join a room yet). It serves the one channel
/// it was made for.
class VoiceChannelPaneState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The channel's id; a JS number in QML (Qt 6.4's tools know no 64-bit integer property type).
    Q_PROPERTY(double channelId READ channelIdNumber WRITE setChannelIdNumber NOTIFY channelChanged)
    Q_PROPERTY(int userLimit READ userLimit WRITE setUserLimit NOTIFY channelChanged)
    /// "Limite : 5 places" ("" without a limit).
    Q_PROPERTY(QString limitLine READ limitLine NOTIFY channelChanged)
    /// One map per member: {userId, displayName, avatarUrl, muted, isSelf, speaking, level}.
    Q_PROPERTY(QVariantList members READ members NOTIFY membersChanged)
public:
    explicit VoiceChannelPaneState(QObject *parent = nullptr);

    qint64 channelId() const { return m_channelId; }
    void setChannelId(qint64 channelId);
    double channelIdNumber() const { return double(m_channelId); }
    void setChannelIdNumber(double channelId) { setChannelId(Json::truncatedInt(channelId)); }
    int userLimit() const { return m_userLimit; }
    void setUserLimit(int userLimit);
    QString limitLine() const { return limitLineFor(m_userLimit); }
    QVariantList members() const { return m_members; }

    /// "Limite : " with the limit and " place", plural from 2; "" for 0 or less.
    static QString limitLineFor(int userLimit);

signals:
    void channelChanged();
    void membersChanged();

private:
    void readStore();

    qint64 m_channelId = 0;
    int m_userLimit = 0;
    QVariantList m_members;
};
