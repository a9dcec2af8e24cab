#pragma once

#include "platform/audio_player.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <memory>

/// A voice message's player inside its message: one platform player made with the state and released
/// with it, the play/pause toggle, the progress and the "MM:SS / MM:SS" text.
class AudioMessagePlayerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The voice message's URL (remapped); only http and https URLs are played.
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY stateChanged)
    /// 0 to 1: the position over the duration (1 when the duration is not known).
    Q_PROPERTY(double progress READ progress NOTIFY stateChanged)
    /// Position and duration, "00:12 / 00:30".
    Q_PROPERTY(QString timeText READ timeText NOTIFY stateChanged)
public:
    explicit AudioMessagePlayerState(QObject *parent = nullptr);
    ~AudioMessagePlayerState() override;

    QString url() const { return m_url; }
    void setUrl(const QString &url);
    bool playing() const { return m_playing; }
    qint64 positionMs() const { return m_positionMs; }
    qint64 durationMs() const { return m_durationMs; }
    double progress() const;
    QString timeText() const;

    /// Pauses while playing; resumes a paused message; otherwise plays it from its start.
    Q_INVOKABLE void toggle();

signals:
    void urlChanged();
    void stateChanged();

private:
    std::unique_ptr<AudioPlayer> m_player;
    QString m_url;
    bool m_playing = false;
    qint64 m_positionMs = 0;
    qint64 m_durationMs = 0;
};
