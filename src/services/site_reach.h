#pragma once

#include <QString>
#include <exception>

/// What the client knows of its road to the site beyond one request: whether the keyring keeps the
/// login cookies, and the text of a failure that no retry mends.
namespace SiteReach {

/// Why the login cookies cannot be kept on this computer, as the end of a French sentence ("le
/// trousseau du système est verrouillé"); empty while the keyring answers. Set by the jar's load
/// and by every write of the jar (SiteTransport), cleared when the keyring answers again.
QString keyringProblem();
void noteKeyringProblem(const QString &cause);

/// The failure of a request whose TLS handshake refused the site's certificate (a wrong clock, a
/// network that intercepts the connection): nothing was sent, and trying again changes nothing.
/// Thrown as a transport failure with this text, which is how callers tell it.
QString certificateText();
bool isCertificateRefusal(const std::exception_ptr &failure);

} // namespace SiteReach
