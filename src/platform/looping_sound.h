#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

/// Plays one of the application's own sounds (a resource path such as ":/assets/sounds/x.wav") over
/// and over until stopped, at a given volume. A sound that cannot be played stays silent.
class LoopingSound : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// Starts `resource` from its beginning at `volume` (0 to 1), repeating it endlessly.
    virtual void play(const QString &resource, double volume) = 0;
    virtual void stop() = 0;

    using Factory = std::function<std::unique_ptr<LoopingSound>()>;
    /// A new player from the factory the program installed; nothing when none is installed.
    static std::unique_ptr<LoopingSound> create();
    static void setFactory(Factory factory);
};
