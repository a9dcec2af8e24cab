/*
 * Makes, recognises and deletes the WAV files of voice recordings. create() gets an owner-only
 * folder from directory() and makes an empty file there whose name carries the time, the process
 * id and 128 random bits. remove() and the sweep of that folder in removeLeftovers() act only on
 * names that fit namePattern(), so the name format in create() and that pattern must change
 * together. baseDirectory() picks the parent folder for them all, and a test override, guarded by
 * one mutex, can replace it.
 */
#include "messenger/message/voice_recordings.h"

#include "utils/app_error.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <unistd.h>
#endif

namespace VoiceRecordings {

namespace {

const QString kFolderName = QStringLiteral("zvr-voice");

QMutex &overrideLock() {
    static QMutex lock;
    return lock;
}

// Hands out a reference to shared state: hold overrideLock() for as long as it is used. An empty
// string means that no override is set.
QString &directoryOverride() {
    static QString directory;
    return directory;
}

// The one captured group is the process id: "zvr-voice-1700000000000-4242-" followed by 32 hex
// digits and ".wav" captures 4242. removeLeftovers() reads it by that index.
const QRegularExpression &namePattern() {
    static const QRegularExpression pattern(QStringLiteral("^zvr-voice-\\d+-(\\d+)-[0-9a-f]{32}\\.wav$"));
    return pattern;
}

/// Where earlier versions left their recordings.
QString earlierDirectory() {
    // With an override set, a test's sweep stays out of the real temporary folder.
    QMutexLocker locker(&overrideLock());
    return directoryOverride().isEmpty() ? QDir::tempPath() : directoryOverride();
}

QString baseDirectory() {
    {
        QMutexLocker locker(&overrideLock());
        if (!directoryOverride().isEmpty())
            return directoryOverride();
    }
    // The runtime folder is the member's alone and is emptied when he logs out; the application's
    // cache stands in where a system has none.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime;
    // This can be empty too, and the callers differ: directory() throws, isRecording() answers
    // false and removeLeftovers() returns 0.
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

/// Whether the client that made a recording (by its process id) still runs. A process id used again
/// by another program keeps the file: a leftover kept is the safe mistake.
bool ownerRuns(qint64 pid) {
    if (pid == QCoreApplication::applicationPid())
        return true;
#ifdef Q_OS_UNIX
    // Signal 0 delivers nothing and only asks whether the process exists; EPERM means that it does
    // but belongs to another user. The test for a positive id comes first because kill() takes 0
    // and negative ids as process groups, and a number too long for toLongLong() arrives here as
    // 0.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
#else
    Q_UNUSED(pid);
    return false;
#endif
}

} // namespace

QString directory() {
    const QString base = baseDirectory();
    if (base.isEmpty())
        throw AppError(QStringLiteral("Aucun dossier pour l’enregistrement."));
    const QString folder = QDir(base).filePath(kFolderName);
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        throw AppError(QStringLiteral("Impossible de créer le dossier des enregistrements."));
    // Set on each call, also for a folder that was already there, so looser permissions are
    // tightened before a file is made in it.
    if (!QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw AppError(QStringLiteral("Impossible de protéger le dossier des enregistrements."));
    return folder;
}

QString create() {
    const QDir folder(directory());
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Each 64-bit value is padded to 16 hex digits, which gives the 32 that namePattern()
        // demands. Without the padding, 255 would give "ff" and remove() would no longer know the
        // file.
        quint64 random[2];
        QRandomGenerator::system()->fillRange(random);
        const QString name = QStringLiteral("zvr-voice-%1-%2-%3%4.wav")
                                 .arg(QDateTime::currentMSecsSinceEpoch())
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(random[0], 16, 16, QLatin1Char('0'))
                                 .arg(random[1], 16, 16, QLatin1Char('0'));
        QFile file(folder.filePath(name));
        // NewOnly: a file (or a link) put there in advance is never written through.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) {
            file.close();
            return file.fileName();
        }
        // A file that exists means the name was taken, so the loop tries a new one. Any other
        // cause, such as a full disk, would fail again and throws at once.
        if (!file.exists()) {
            qWarning().noquote() << "recording file" << file.fileName()
                                 << "not created:" << file.errorString();
            throw AppError(QStringLiteral("Impossible de créer l’enregistrement."));
        }
    }
    throw AppError(QStringLiteral("Impossible de créer l’enregistrement."));
}

bool isRecording(const QString &path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!namePattern().match(info.fileName()).hasMatch())
        return false;
    // Asks baseDirectory() and not directory(), so a mere question neither creates the folder nor
    // throws.
    const QString base = baseDirectory();
    return !base.isEmpty() &&
           info.absolutePath() == QFileInfo(QDir(base).filePath(kFolderName)).absoluteFilePath();
}

void remove(const QString &path) {
    if (isRecording(path))
        QFile::remove(path);
}

int removeLeftovers() {
    const QString base = baseDirectory();
    if (base.isEmpty())
        return 0;
    const QDir folder(QDir(base).filePath(kFolderName));
    int removed = 0;
    // The wildcard is only a first sieve: namePattern() decides below, and a name it rejects stays
    // on disk.
    const QStringList names =
        folder.entryList({QStringLiteral("zvr-voice-*.wav")}, QDir::Files | QDir::System);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = namePattern().match(name);
        if (!match.hasMatch() || ownerRuns(match.captured(1).toLongLong()))
            continue;
        if (QFile::remove(folder.filePath(name)))
            ++removed;
    }
#ifdef Q_OS_UNIX
    // Earlier versions recorded into the shared temporary folder, readable by everyone, and never
    // deleted: the member's own are removed there too.
    static const QRegularExpression earlier(QStringLiteral("^zvr-voice-\\d+\\.wav$"));
    const QDir temporary(earlierDirectory());
    const QFileInfoList old = temporary.entryInfoList({QStringLiteral("zvr-voice-*.wav")}, QDir::Files);
    for (const QFileInfo &file : old) {
        // The folder is shared with other users, so both the old name form and the owner must fit.
        // "zvr-voice-1700000000000.wav" matches; a name with a process id and random part does
        // not.
        if (earlier.match(file.fileName()).hasMatch() && file.ownerId() == ::getuid() &&
            QFile::remove(file.absoluteFilePath()))
            ++removed;
    }
#endif
    return removed;
}

void setDirectoryForTesting(const QString &directory) {
    QMutexLocker locker(&overrideLock());
    directoryOverride() = directory;
}

} // namespace VoiceRecordings
