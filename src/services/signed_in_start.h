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
/// - The site is asked at once too, beside the session's reload (which on a plain WordPress takes two
///   round trips): the member's servers, his presence and the presence heartbeat's first beat. These
///   routes answer for the login cookie itself, so their answers belong to whoever the session then
///   finds; the hub takes them only once the session has confirmed the remembered member, and the
///   cache is written only then.
/// - Without a remembered member nothing is read and the hub starts as it would without this.
namespace SignedInStart {

/// Scopes the cache to the remembered member and starts reading his server list on the cache's
/// thread (when there is one), starts the session's first reload and, with a login in the jar, the
/// site's requests above. Never fails, never waits.
void begin();
/// The member `begin` read the cache for; 0 when it found none (or was not called).
qint64 memberId();
/// The server list read by `begin`, once: nothing when there was no remembered member, when the
/// read failed or when it has been taken already.
QCoro::Task<std::optional<QList<MessengerServer>>> takeServers();
/// The site's server list asked by `begin`, once: its failure thrown, nothing when it was not asked
/// or has been taken already.
QCoro::Task<std::optional<QList<MessengerServer>>> takeSiteServers();
/// The site's answer on the member's presence asked by `begin`, once, likewise: outside, whether
/// there is an answer; inside, the answer's status (none when the reply names none).
QCoro::Task<std::optional<std::optional<QString>>> takeSitePresence();
/// Whether `begin`'s heartbeat reached the site, answered or refused (once: later calls say no), so
/// that the heartbeat's own first beat is not sent again at once.
QCoro::Task<bool> takeHeartbeat();

/// Tests: as before `begin`.
void resetForTesting();

} // namespace SignedInStart
