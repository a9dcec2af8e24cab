#pragma once

#include "models/messenger_server.h"

#include <QCoroTask>
#include <QList>
#include <optional>

/// The start of a member who was signed in when the client last ran: his cached servers are shown
/// before the keychain and the site have answered for him. `begin` runs in main before the view is
/// made; the hub takes what it read.
///
/// Rules:
/// - Only the remembered member's entries are read: the cache is scoped to him first, so entries of
///   anyone else are dropped, never shown.
/// - What is shown is provisional: the session's first answer confirms it (the same member) or the
///   hub drops it (another member, or nobody).
/// - Without a remembered member nothing is read and the hub starts as it would without this.
namespace SignedInStart {

/// Scopes the cache to the remembered member and starts reading his server list on the cache's
/// thread (when there is one), then starts the session's first reload. Never fails, never waits.
void begin();
/// The member `begin` read the cache for; 0 when it found none (or was not called).
qint64 memberId();
/// The server list read by `begin`, once: nothing when there was no remembered member, when the
/// read failed or when it has been taken already.
QCoro::Task<std::optional<QList<MessengerServer>>> takeServers();

/// Tests: as before `begin`.
void resetForTesting();

} // namespace SignedInStart
