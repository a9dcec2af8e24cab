/*
 * Maps a member's status text to its label, colour, icon and dot through one constant table.
 * Lookups go through stateOf, which first calls normalize, so raw text from any caller is accepted
 * and unknown text is shown as offline. A new status needs a table row, and also an entry in
 * choices if members may pick it.
 */
#include "models/member_presence.h"

namespace {

struct State {
    const char *key;
    const char *label;
    quint32 argb;
    const char *icon;
};

// Invisible and offline share the grey: only the label and the icon tell them apart.
constexpr State kStates[] = {
    {"online", "En ligne", 0xFF23A55A, "circle"},
    {"idle", "Inactif", 0xFFF0B232, "schedule"},
    {"dnd", "Ne pas déranger", 0xFFF23F43, "do_not_disturb_on"},
    {"invisible", "Invisible", 0xFF80848E, "visibility_off_outlined"},
    {"offline", "Hors ligne", 0xFF80848E, "circle_outlined"},
};

// normalize returns only keys of the table, so the loop finds its row; the fallback index 4 relies
// on "offline" staying fifth.
const State &stateOf(const QString &status) {
    const QString key = MemberPresence::normalize(status);
    for (const State &state : kStates) {
        if (key == QLatin1String(state.key))
            return state;
    }
    return kStates[4];
}

} // namespace

// Blanks and case are ignored: " DND " gives "dnd", while empty text gives "offline".
QString MemberPresence::normalize(const QString &status) {
    const QString key = status.trimmed().toLower();
    for (const State &state : kStates) {
        if (key == QLatin1String(state.key))
            return key;
    }
    return QStringLiteral("offline");
}

// "offline" is left out, although the other functions accept it.
QStringList MemberPresence::choices() {
    return {QStringLiteral("online"), QStringLiteral("idle"), QStringLiteral("dnd"),
            QStringLiteral("invisible")};
}

QString MemberPresence::label(const QString &status) {
    // Read as UTF-8 because labels hold accents; the icon names are plain ASCII.
    return QString::fromUtf8(stateOf(status).label);
}

quint32 MemberPresence::argb(const QString &status) {
    return stateOf(status).argb;
}

QString MemberPresence::color(const QString &status) {
    // The mask drops the alpha byte, and the zero fill keeps six digits: 0xFF23A55A gives
    // "#23a55a".
    return QStringLiteral("#%1").arg(stateOf(status).argb & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

QString MemberPresence::icon(const QString &status) {
    return QString::fromLatin1(stateOf(status).icon);
}

MemberPresence::StatusDot MemberPresence::statusDot(const QString &status, const QString &ringColor,
                                                    double ringWidth, double diameter) {
    StatusDot dot;
    // Stored normalized, so the exact comparisons below hold for any spelling of case or blanks.
    dot.status = normalize(status);
    dot.fillColor = color(dot.status);
    dot.ringColor = ringColor;
    dot.ringWidth = ringWidth;
    dot.diameter = diameter;
    if (dot.status == QLatin1String("dnd")) {
        dot.mark = DotMark::Bar;
        // Marks scale with the dot: a diameter of 10 gives a bar of 6.5 or a disc of 3.8.
        dot.markSize = 0.65 * diameter;
    } else if (dot.status == QLatin1String("idle")) {
        dot.mark = DotMark::Disc;
        dot.markSize = 0.38 * diameter;
    }
    return dot;
}
