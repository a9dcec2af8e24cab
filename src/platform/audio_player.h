#pragma once

#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>

/// Plays one sound from a URL: play from the start, pause, resume, with its state, position and
/// duration told through signals. A source that cannot be played leaves the player as it was.
class AudioPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// Plays `source` from its start (fetching it again).
    virtual void play(const QUrl &source) = 0;
    virtual void pause() = 0;
    /// Goes on from where pause() stopped.
    virtual void resume() = 0;

    using Factory = std::function<std::unique_ptr<AudioPlayer>()>;
    /// A new player from the factory the program installed; nothing when none is installed.
    static std::unique_ptr<AudioPlayer> create();
    static void setFactory(Factory factory);

signals:
    void playingChanged(bool playing);
    void positionChanged(qint64 positionMs);
    void durationChanged(qint64 durationMs);
    /// The sound played to its end.
    void completed();
};
