/*
 * Maps a section to its screen name; Account leaves the switch and shares the last return with
 * values outside the enum.
 */
#include "shell/shell_section.h"

namespace ZentroviaShellSection {

QString pageName(Value section) {
    switch (section) {
    case Home:
        return QStringLiteral("HomeScreen");
    case Games:
        return QStringLiteral("GamesScreen");
    case Community:
        return QStringLiteral("CommunityScreen");
    case Account:
        break;
    }
    return QStringLiteral("ProfileScreen");
}

} // namespace ZentroviaShellSection
