/*
 * Keeps the idle limit in one function-local static, which starts at the default and which the
 * testing functions overwrite, and supplies the French texts for transfers that fail on a limit.
 */
#include "utils/transfer_limits.h"

namespace TransferLimits {

namespace {
constexpr std::chrono::milliseconds kIdle{30000};

std::chrono::milliseconds &idleSetting() {
    static std::chrono::milliseconds limit = kIdle;
    return limit;
}
} // namespace

std::chrono::milliseconds idle() {
    return idleSetting();
}

QString idleMessage() {
    return QStringLiteral("Délai dépassé.");
}

QString tooLargeMessage() {
    return QStringLiteral("Réponse du site trop volumineuse.");
}

void setIdleForTesting(std::chrono::milliseconds limit) {
    idleSetting() = limit;
}

void restoreIdleForTesting() {
    idleSetting() = kIdle;
}

} // namespace TransferLimits
