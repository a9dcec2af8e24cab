#include "messenger/members/member_presence_info.h"
#include "theme/text_contrast.h"
#include "theme/zentrovia_brand.h"

#include <gtest/gtest.h>

namespace {

// The surfaces that presence labels are written on: the hub's member bar, the page (the private
// conversation's status line) and the mini-profile card (its own dark grey in the dark theme).
struct Surface {
    const char *name;
    QColor colour;
};

QList<Surface> labelSurfaces() {
    const BrandTheme light = ZentroviaBrand::light();
    const BrandTheme dark = ZentroviaBrand::dark();
    return {{"light member bar", light.surfaceContainerHighest},
            {"light page", light.pageBackground},
            {"light card", light.surface},
            {"dark member bar", dark.surfaceContainerHighest},
            {"dark page", dark.pageBackground},
            {"dark card", QColor(0xFF232428)}};
}

TEST(MemberPresenceInfo, EveryStateLabelReadsOnEverySurfaceItIsWrittenOn) {
    MemberPresenceInfo *presence = MemberPresenceInfo::create(nullptr, nullptr);
    for (const QString status : {"online", "idle", "dnd", "invisible", "offline"}) {
        const QColor statusColour(MemberPresence::color(status));
        for (const Surface &surface : labelSurfaces()) {
            const QColor text = presence->textColor(statusColour, surface.colour);
            SCOPED_TRACE(status.toStdString() + " on " + surface.name);
            EXPECT_GE(TextContrast::ratio(text, surface.colour), TextContrast::kMinimumRatio);
            // Still the state's colour: the same hue, only lighter or darker.
            if (statusColour.hslSaturationF() > 0.1f) {
                EXPECT_NEAR(text.hslHueF(), statusColour.hslHueF(), 0.02);
            }
            // Darker on a light surface, lighter on a dark one; never pushed the wrong way.
            const bool lightSurface = TextContrast::inkOn(surface.colour) == QColor(TextContrast::kDarkInk);
            if (lightSurface)
                EXPECT_LE(text.lightnessF(), statusColour.lightnessF());
            else
                EXPECT_GE(text.lightnessF(), statusColour.lightnessF());
        }
    }
}

TEST(MemberPresenceInfo, AStatusColourThatAlreadyReadsIsKept) {
    MemberPresenceInfo *presence = MemberPresenceInfo::create(nullptr, nullptr);
    // Amber (8.7:1) and green (5.2:1) on the dark page read as they are.
    const QColor page = ZentroviaBrand::dark().pageBackground;
    for (const QString status : {"idle", "online"}) {
        const QColor statusColour(MemberPresence::color(status));
        EXPECT_EQ(presence->textColor(statusColour, page), statusColour) << status.toStdString();
    }
}

} // namespace
