/*
 * Measures how well text stands out from what it is drawn on, and fails where a pair falls below
 * TextContrast::kMinimumRatio. The first test pins TextContrast::ratio to known values, and the
 * later ones rely on it for the themes, the review panels, the initials discs and the composer's
 * text backgrounds. Where a surface may be translucent, it is first flattened with
 * TextContrast::over, so that the ratio is taken against the colour that is seen. The tests share
 * the table of pairs and no changing state, so they can run in any order.
 */
#include "community/community_composer_state.h"
#include "models/review_rules.h"
#include "theme/text_contrast.h"
#include "theme/zentrovia_brand.h"
#include "theme/zentrovia_review_theme.h"
#include "theme/zentrovia_theme.h"

#include <gtest/gtest.h>

namespace {

using Role = QColor BrandTheme::*;

// Every text colour of the theme against each surface it is drawn on; a translucent surface is seen
// over the one named third (the page when none).
struct TextOnSurface {
    // Shown in the failure trace after "dark: " or "light: ", so it should tell the pair apart
    // from the other rows.
    const char *name;
    Role text;
    Role surface;
    // The rows below give three values each, so they all take this default; a surface lying on
    // something other than the page needs a fourth.
    Role below = &BrandTheme::pageBackground;
};

// The rows hold pointers to members rather than colours, so one table serves both themes. A pair
// is checked only if it has a row here: a new text colour, or an old one put on a new surface,
// needs its own.
const TextOnSurface kThemeTexts[] = {
    {"on surface / surface", &BrandTheme::onSurface, &BrandTheme::surface},
    {"on surface / page", &BrandTheme::onSurface, &BrandTheme::pageBackground},
    {"on surface / canvas", &BrandTheme::onSurface, &BrandTheme::canvas},
    {"on surface / card", &BrandTheme::onSurface, &BrandTheme::cardColor},
    {"on surface / text field", &BrandTheme::onSurface, &BrandTheme::textFieldFill},
    {"on surface / lowest", &BrandTheme::onSurface, &BrandTheme::surfaceContainerLowest},
    {"on surface / low", &BrandTheme::onSurface, &BrandTheme::surfaceContainerLow},
    {"on surface / container", &BrandTheme::onSurface, &BrandTheme::surfaceContainer},
    {"on surface / high", &BrandTheme::onSurface, &BrandTheme::surfaceContainerHigh},
    {"on surface / highest", &BrandTheme::onSurface, &BrandTheme::surfaceContainerHighest},
    {"on surface / selected row", &BrandTheme::onSurface, &BrandTheme::listRowSelectedBackground},
    {"placeholder / text field", &BrandTheme::placeholderText, &BrandTheme::textFieldFill},
    {"placeholder / surface", &BrandTheme::placeholderText, &BrandTheme::surface},
    {"placeholder / card", &BrandTheme::placeholderText, &BrandTheme::cardColor},
    {"placeholder / lowest", &BrandTheme::placeholderText, &BrandTheme::surfaceContainerLowest},
    {"placeholder / low", &BrandTheme::placeholderText, &BrandTheme::surfaceContainerLow},
    {"placeholder / container", &BrandTheme::placeholderText, &BrandTheme::surfaceContainer},
    {"placeholder / high", &BrandTheme::placeholderText, &BrandTheme::surfaceContainerHigh},
    {"placeholder / highest", &BrandTheme::placeholderText, &BrandTheme::surfaceContainerHighest},
    {"primary / surface", &BrandTheme::primary, &BrandTheme::surface},
    {"primary / page", &BrandTheme::primary, &BrandTheme::pageBackground},
    {"primary / card", &BrandTheme::primary, &BrandTheme::cardColor},
    {"primary / low", &BrandTheme::primary, &BrandTheme::surfaceContainerLow},
    {"primary / container", &BrandTheme::primary, &BrandTheme::surfaceContainer},
    {"primary / canvas", &BrandTheme::primary, &BrandTheme::canvas},
    {"primary / high", &BrandTheme::primary, &BrandTheme::surfaceContainerHigh},
    {"primary / highest", &BrandTheme::primary, &BrandTheme::surfaceContainerHighest},
    {"primary / primary container", &BrandTheme::primary, &BrandTheme::primaryContainer},
    {"on primary / primary", &BrandTheme::onPrimary, &BrandTheme::primary},
    {"on primary container", &BrandTheme::onPrimaryContainer, &BrandTheme::primaryContainer},
    {"secondary / surface", &BrandTheme::secondary, &BrandTheme::surface},
    {"on secondary / secondary", &BrandTheme::onSecondary, &BrandTheme::secondary},
    {"on secondary container", &BrandTheme::onSecondaryContainer, &BrandTheme::secondaryContainer},
    {"error / surface", &BrandTheme::error, &BrandTheme::surface},
    {"error / card", &BrandTheme::error, &BrandTheme::cardColor},
    {"on error / error", &BrandTheme::onError, &BrandTheme::error},
    {"on inverse surface", &BrandTheme::onInverseSurface, &BrandTheme::inverseSurface},
    {"app bar", &BrandTheme::appBarForeground, &BrandTheme::appBarBackground},
    {"app bar title", &BrandTheme::appBarTitle, &BrandTheme::appBarBackground},
    {"bottom bar selected", &BrandTheme::bottomNavSelected, &BrandTheme::bottomNavBackground},
    {"bottom bar unselected", &BrandTheme::bottomNavUnselected, &BrandTheme::bottomNavBackground},
    {"rail selected", &BrandTheme::navRailSelected, &BrandTheme::navRailBackground},
    {"rail unselected", &BrandTheme::navRailUnselected, &BrandTheme::navRailBackground},
    {"filled button", &BrandTheme::filledButtonForeground, &BrandTheme::filledButtonBackground},
    {"selected row", &BrandTheme::listRowSelectedForeground, &BrandTheme::listRowSelectedBackground},
    {"notification", &BrandTheme::snackBarForeground, &BrandTheme::snackBarBackground},
    {"title bar", &BrandTheme::titleBarForeground, &BrandTheme::titleBarSurface},
};

// The ratio is (lighter luminance + 0.05) / (darker luminance + 0.05): black on white gives 1.05 /
// 0.05 = 21, and equal colours give 1. For the last case, alpha 0x80 is 128/255, which leaves
// 127/255 of the white, hence the grey 0x7F.
TEST(TextContrast, RatiosFollowTheRelativeLuminances) {
    const struct {
        // Written as 0xAARRGGBB. They go through QColor::fromRgba because the QColor constructor
        // that takes a QRgb ignores the alpha, which would turn the half-transparent black into a
        // solid one.
        QRgb text, background;
        double ratio;
    } cases[] = {
        {0xFF000000, 0xFFFFFFFF, 21.0}, {0xFFFFFFFF, 0xFFFFFFFF, 1.0},
        {0xFF777777, 0xFFFFFFFF, 4.48}, // the grey known to fall just short of 4.5
        {0xFFFFFFFF, 0xFFFC5F20, 3.09}, // the brand orange under white
        {0x80000000, 0xFFFFFFFF, 4.00}, // half-transparent black over white is the grey 0x7F
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QColor::fromRgba(c.text).name(QColor::HexArgb).toStdString());
        // The expected values are rounded to two decimals, hence the tolerance; it is still narrow
        // enough to keep 4.48 apart from 4.5.
        EXPECT_NEAR(TextContrast::ratio(QColor::fromRgba(c.text), QColor::fromRgba(c.background)), c.ratio,
                    0.01);
    }
}

TEST(TextContrast, EveryTextOfBothThemesReadsOnItsSurface) {
    // The braced list holds its own copies of the two themes for as long as the loop runs, so the
    // reference stays valid.
    for (const BrandTheme &theme : {ZentroviaBrand::light(), ZentroviaBrand::dark()}) {
        for (const TextOnSurface &pair : kThemeTexts) {
            SCOPED_TRACE(std::string(theme.dark ? "dark: " : "light: ") + pair.name);
            // The light theme's selected row, for instance, has alpha 0x8C (55 %), so 45 % of the
            // page shows through it. Measuring against the row's own colour would judge a shade
            // that never appears on the screen.
            const QColor surface = TextContrast::over(theme.*(pair.surface), theme.*(pair.below));
            // The text is passed as it is, since ratio itself blends a translucent text over the
            // background, as the 0x80000000 case above shows.
            EXPECT_GE(TextContrast::ratio(theme.*(pair.text), surface), TextContrast::kMinimumRatio);
        }
    }
}

// The review panels look the same in both modes: their texts on both ends of the panels' gradient,
// on the solid panel, and the verdict badges' texts on their fills.
TEST(TextContrast, ReviewTextsReadOnTheirPanels) {
    const ZentroviaBoxDecoration box = ZentroviaReviewTheme::critiquesInnerBox();
    // A text may stand anywhere along the gradient, so each one is held against both ends as well
    // as the solid colour: three panels by six texts, 18 checks.
    const QColor panels[] = {box.gradientStart, box.gradientStop, ZentroviaReviewTheme::panelColor()};
    // The last colour is a literal and does not come from ZentroviaReviewTheme, so it does not
    // follow a change made there.
    const QColor texts[] = {
        ZentroviaReviewTheme::sectionLabel().color, ZentroviaReviewTheme::bodyText().color,
        ZentroviaReviewTheme::mutedText().color,    ZentroviaReviewTheme::metaText().color,
        ZentroviaReviewTheme::cardTitle().color,    QColor::fromRgba(0xFFE8F1FF)};
    for (const QColor &panel : panels) {
        for (const QColor &text : texts) {
            // The text is named with its alpha, because two texts may differ in nothing else.
            SCOPED_TRACE((text.name(QColor::HexArgb) + " on " + panel.name()).toStdString());
            EXPECT_GE(TextContrast::ratio(text, panel), TextContrast::kMinimumRatio);
        }
    }
    // The orange chips ("CRITIQUE", the rail's badges) on their tint over the solid panel.
    const QColor chip =
        TextContrast::over(ZentroviaReviewTheme::labelChipFill(), ZentroviaReviewTheme::panelColor());
    // The accent is compared with the flattened chip, not with the bare tint, which is only part
    // of the colour behind the letters.
    EXPECT_GE(TextContrast::ratio(ZentroviaReviewTheme::labelAccent(), chip), TextContrast::kMinimumRatio);
    // The scores go through verdictFor, so the limits between verdicts stay in ReviewRules and the
    // colours tested are those a review with that score would get.
    for (const double score : {9.0, 7.0, 3.0}) {
        const auto verdict = ReviewRules::verdictFor(score);
        SCOPED_TRACE(score);
        EXPECT_GE(TextContrast::ratio(QColor::fromRgba(ReviewRules::verdictTextColor(verdict)),
                                      QColor::fromRgba(ReviewRules::verdictFill(verdict))),
                  TextContrast::kMinimumRatio);
    }
}

// Initials on a coloured disc take the ink that reads on it; a translucent disc is seen over what
// lies under it, so the same peach tint asks for dark ink on the light page and light ink on the dark.
TEST(TextContrast, InitialsTakeTheInkOfTheirDisc) {
    const QColor dark = QColor::fromRgba(TextContrast::kDarkInk);
    const QColor light = QColor::fromRgba(TextContrast::kLightInk);
    // The same orange as the first case, but translucent: here what lies below decides which ink
    // is right.
    const QColor peach = ZentroviaBrand::withOpacity(QColor::fromRgba(0xFFFC5F20), 18);
    const struct {
        const char *name;
        // `below` matters only for a translucent disc; the opaque ones hide it, so their Qt::white
        // is a filler. White reaches only 3.09 on the brand orange, as the first test shows, and
        // that disc is expected to take the dark ink.
        QColor disc, below, ink;
    } cases[] = {
        {"brand orange", QColor::fromRgba(0xFFFC5F20), Qt::white, dark},
        {"wine", QColor::fromRgba(0xFF442127), Qt::white, light},
        {"peach on the light page", peach, ZentroviaBrand::light().pageBackground, dark},
        {"peach on the dark page", peach, ZentroviaBrand::dark().pageBackground, light},
        {"navy", QColor::fromRgba(0xFF0E2038), Qt::white, light},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QColor ink = ZentroviaTheme::inkOn(c.disc, c.below);
        EXPECT_EQ(ink, c.ink);
        // Picking the expected ink is not enough, as even the better of two inks could be too
        // faint. This checks that the chosen one reaches the minimum on the flattened disc.
        EXPECT_GE(TextContrast::ratio(ink, TextContrast::over(c.disc, c.below)), TextContrast::kMinimumRatio);
    }
}

// Each text background's label, in the middle of its tile's gradient where it is drawn; the bright
// gradients ("Soleil", "Néon", "Ciel") ask for dark ink.
TEST(TextContrast, TextBackgroundLabelsReadOnTheirTiles) {
    const QVariantList backgrounds = CommunityComposerState::textBackgrounds();
    // With an empty list the loop below would check nothing and the test would pass.
    ASSERT_FALSE(backgrounds.isEmpty());
    for (const QVariant &entry : backgrounds) {
        const QVariantMap tile = entry.toMap();
        SCOPED_TRACE(tile.value(QStringLiteral("key")).toString().toStdString());
        // A key missing from the map gives an invalid QColor and no error, so these names must
        // match the ones textBackgrounds() uses.
        const QColor from = tile.value(QStringLiteral("from")).value<QColor>();
        const QColor to = tile.value(QStringLiteral("to")).value<QColor>();
        // The middle of a two-colour gradient is the mean of each channel: pure red to pure blue
        // gives (0.5, 0, 0.5). The alpha is left out and defaults to opaque.
        const QColor middle =
            QColor::fromRgbF((from.redF() + to.redF()) / 2, (from.greenF() + to.greenF()) / 2,
                             (from.blueF() + to.blueF()) / 2);
        // The ink comes from the tile itself, so a gradient made brighter without changing its ink
        // fails here under the tile's key.
        EXPECT_GE(TextContrast::ratio(tile.value(QStringLiteral("ink")).value<QColor>(), middle),
                  TextContrast::kMinimumRatio);
    }
}

} // namespace
