/*
 * Checks how a member's presence text becomes a known state, and how that state gives its French
 * label, colour, icon and status dot. Everything starts from normalize: the other functions accept
 * raw text as well and must give what the normalised state gives. The tables therefore mix clean
 * values with odd ones such as " Away " or " DND".
 */
#include "models/member_presence.h"

#include <gtest/gtest.h>

namespace {

// Outer blanks, tabs and line ends are cut and case is ignored, then the text must match a known
// state whole. "on line" keeps its inner space, so it matches none and becomes "offline", as does
// an empty text.
TEST(MemberPresence, NormalisesWhateverTheSiteSends) {
    const QList<std::pair<QString, QString>> cases = {
        {"online", "online"},
        {" Online ", "online"},
        {"IDLE", "idle"},
        {"DND", "dnd"},
        {"\tinvisible\n", "invisible"},
        {"offline", "offline"},
        {"away", "offline"},
        {"busy", "offline"},
        {"", "offline"},
        {"   ", "offline"},
        {"null", "offline"},
        {"on line", "offline"},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(MemberPresence::normalize(input), expected) << input.toStdString();
}

// The numeric colour is the text one made fully opaque: "#23a55a" becomes 0xFF23A55A. Invisible
// and offline share a grey, so only their label and icon tell them apart.
TEST(MemberPresence, LabelsColoursAndIconsOfEveryState) {
    struct Case {
        QString status, label, color, icon;
        quint32 argb;
    };
    const QList<Case> cases = {
        {"online", "En ligne", "#23a55a", "circle", 0xFF23A55A},
        {"idle", "Inactif", "#f0b232", "schedule", 0xFFF0B232},
        {"dnd", "Ne pas déranger", "#f23f43", "do_not_disturb_on", 0xFFF23F43},
        {"invisible", "Invisible", "#80848e", "visibility_off_outlined", 0xFF80848E},
        {"offline", "Hors ligne", "#80848e", "circle_outlined", 0xFF80848E},
        {" Away ", "Hors ligne", "#80848e", "circle_outlined", 0xFF80848E},
        {"null", "Hors ligne", "#80848e", "circle_outlined", 0xFF80848E},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        EXPECT_EQ(MemberPresence::label(c.status), c.label);
        EXPECT_EQ(MemberPresence::color(c.status), c.color);
        EXPECT_EQ(MemberPresence::argb(c.status), c.argb);
        EXPECT_EQ(MemberPresence::icon(c.status), c.icon);
    }
    // "offline" is a state a member can be shown in but not one he can pick; the order is part of
    // the check.
    EXPECT_EQ(MemberPresence::choices(), (QStringList{"online", "idle", "dnd", "invisible"}));
}

// The mark grows with the dot: at 16 px the idle disc measures 0.38 * 16 = 6.08 and the dnd bar
// 0.65 * 16 = 10.4. The other states have no mark, and its size is then 0.
TEST(MemberPresence, StatusDotMarksAndSizes) {
    struct Case {
        QString status;
        MemberPresence::DotMark mark;
        double markSize; // for a 16 px dot
        QString fill;
    };
    const QList<Case> cases = {
        {"idle", MemberPresence::DotMark::Disc, 0.38 * 16, "#f0b232"},
        {" DND", MemberPresence::DotMark::Bar, 0.65 * 16, "#f23f43"},
        {"online", MemberPresence::DotMark::None, 0, "#23a55a"},
        {"invisible", MemberPresence::DotMark::None, 0, "#80848e"},
        {"offline", MemberPresence::DotMark::None, 0, "#80848e"},
        {"busy", MemberPresence::DotMark::None, 0, "#80848e"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        // Ring colour and diameter come back as given, whatever the state; a ring of 3 does not
        // reduce the 16.
        const auto dot = MemberPresence::statusDot(c.status, "#1e1f22", 3, 16);
        EXPECT_EQ(dot.mark, c.mark);
        EXPECT_DOUBLE_EQ(dot.markSize, c.markSize);
        EXPECT_EQ(dot.fillColor, c.fill);
        EXPECT_EQ(dot.ringColor, "#1e1f22");
        EXPECT_DOUBLE_EQ(dot.diameter, 16);
    }
    // No ring still draws the full diameter.
    const auto flat = MemberPresence::statusDot("online", "#ffffff", 0, 10);
    EXPECT_DOUBLE_EQ(flat.diameter, 10);
    EXPECT_DOUBLE_EQ(flat.ringWidth, 0);

    // These sizes are fixed for each place that shows a dot, so changing one means changing it
    // here too.
    EXPECT_DOUBLE_EQ(MemberPresence::kMemberBarDot.diameter, 11);
    EXPECT_DOUBLE_EQ(MemberPresence::kMembersPanelDot.ringWidth, 1.5);
    EXPECT_DOUBLE_EQ(MemberPresence::kMiniProfileAvatarDot.diameter, 16);
    EXPECT_DOUBLE_EQ(MemberPresence::kMiniProfileStatusLineDot.ringWidth, 0);
}

} // namespace
