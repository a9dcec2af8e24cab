#pragma once

#include <QString>
#include <QStringList>

/// The messenger's vocabulary for a member's connection status. A state is the lower-case text the
/// site sends and receives in its `status` fields: "online", "idle", "dnd", "invisible" or
/// "offline". Every operation normalises its text first, so site values can be passed as they come.
class MemberPresence {
public:
    MemberPresence() = delete;

    /// Trimmed and lower-cased; anything but the five states (the empty text included) is "offline".
    static QString normalize(const QString &status);
    /// The states a member may choose for himself, in the order they are offered.
    static QStringList choices();
    /// "En ligne", "Inactif", "Ne pas déranger", "Invisible" or "Hors ligne".
    static QString label(const QString &status);
    /// The status colour as "#rrggbb" (all of them are fully opaque).
    static QString color(const QString &status);
    /// The status colour as 0xAARRGGBB.
    static quint32 argb(const QString &status);
    /// The Material icon name of the state.
    static QString icon(const QString &status);

    /// What sits in the middle of a status dot, drawn in the ring colour.
    enum class DotMark {
        None, ///< a plain disc
        Bar,  ///< the Material "remove" glyph (a minus), for do-not-disturb
        Disc, ///< a smaller disc, for idle
    };

    /// The drawing of a status dot: a disc of `diameter` filled with `fillColor`, a ring of
    /// `ringWidth` inside that diameter, and a centred mark of `markSize` across.
    struct StatusDot {
        QString status;    ///< normalised
        QString fillColor; ///< "#rrggbb"
        QString ringColor; ///< as given by the caller: the colour of the surface behind the avatar
        double ringWidth = 0;
        double diameter = 0;
        DotMark mark = DotMark::None;
        double markSize = 0; ///< 0 without a mark
    };

    /// The status dot of a state with the caller's ring colour, ring width and diameter (logical px).
    static StatusDot statusDot(const QString &status, const QString &ringColor, double ringWidth,
                               double diameter);

    /// Ring width and diameter of the dot where the messenger places one (lower right of an avatar).
    struct DotSize {
        double ringWidth;
        double diameter;
    };
    /// Hub member bar avatar; ring in the highest surface-container colour, else the surface colour.
    static constexpr DotSize kMemberBarDot{2, 11};
    /// Members panel row avatar; ring in the surface colour.
    static constexpr DotSize kMembersPanelDot{1.5, 9};
    /// Mini-profile avatar; ring in the card's background colour.
    static constexpr DotSize kMiniProfileAvatarDot{3, 16};
    /// Mini-profile status line, before the label; ring in the card's background colour.
    static constexpr DotSize kMiniProfileStatusLineDot{0, 10};
};
