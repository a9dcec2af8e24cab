#pragma once

#include <QMutex>
#include <QStringList>
#include <QtMessageHandler>

/// Collects, while it lives, the warnings that QML prints: binding loops, failed bindings, types or
/// imports it cannot resolve (Qt's `qml` and `js` categories, and any warning that names a QML file).
/// The messages still reach the log as before. One at a time.
class QmlWarnings {
public:
    QmlWarnings();
    ~QmlWarnings();
    QmlWarnings(const QmlWarnings &) = delete;
    QmlWarnings &operator=(const QmlWarnings &) = delete;

    QStringList all() const;

    /// Whether Qt's message is one of those warnings.
    static bool isQmlWarning(QtMsgType type, const QMessageLogContext &context, const QString &message);
    /// From now on each such warning fails the running test, as a GLib CRITICAL does (printed in the
    /// middle of a passing test it would go unseen), unless a collector lives: then the test checks.
    static void failRunningTests();

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    mutable QMutex m_mutex;
    QStringList m_warnings;
    QtMessageHandler m_previous = nullptr;
};
