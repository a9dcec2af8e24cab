#pragma once

#include <QString>
#include <QtGlobal>
#include <chrono>

/// The bounds of every transfer with the site: requests, images and the installer download.
namespace TransferLimits {

/// How long a transfer may go without a byte moving, either way, before it fails. An inactivity
/// limit, not a total one: a slow large transfer still completes.
std::chrono::milliseconds idle();
/// The failure of a transfer that went quiet for `idle()`.
QString idleMessage();

/// The largest reply of the site read into memory (a page, a form's answer); a larger one fails and
/// is not read on.
constexpr qint64 kMaxReplyBytes = 32 * 1024 * 1024;
/// The largest JSON reply read; a larger one fails before it is decoded (and is not read on).
constexpr qint64 kMaxJsonReplyBytes = kMaxReplyBytes;
/// The largest picture the views download from the site or another host (avatars, banners,
/// message images); a larger one is refused, however its body arrives.
constexpr qint64 kMaxImageBytes = 16 * 1024 * 1024;
/// The largest installer of an update written to disk.
constexpr qint64 kMaxInstallerBytes = 512 * 1024 * 1024;
/// The failure of a reply over its limit.
QString tooLargeMessage();

/// Tests: another idle limit for the rest of the process, until restored.
void setIdleForTesting(std::chrono::milliseconds limit);
void restoreIdleForTesting();

} // namespace TransferLimits
