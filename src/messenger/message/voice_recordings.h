#pragma once

#include <QString>

/// The files of the composer's voice recordings. A recording is the member's own voice: it lives in
/// a folder only he can enter (his runtime folder, or the application's cache), under a name nobody
/// can guess, readable by him alone, and it goes once sent or discarded. What a run leaves behind
/// (a crash, a closed window) goes at the next start.
namespace VoiceRecordings {

/// The folder of the recordings, made owner-only when missing. Throws AppError when there is none.
QString directory();
/// Makes a new empty owner-only file for one recording and gives its path:
/// "zvr-voice-<ms since the epoch>-<process>-<random>.wav". Throws AppError on failure.
QString create();
/// Whether `path` names a recording of this client (in its folder and named like one).
bool isRecording(const QString &path);
/// Deletes a recording; any other path is left alone.
void remove(const QString &path);
/// Deletes the recordings that no running client owns; gives how many went. Reads the folder:
/// call it off the window's thread.
int removeLeftovers();

/// Tests: another folder in place of the member's (empty: the member's again).
void setDirectoryForTesting(const QString &directory);

} // namespace VoiceRecordings
