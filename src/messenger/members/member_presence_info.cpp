/*
 * Gives QML the look of a member's presence: dot sizes and dots as maps, and a readable text
 * colour for a status. textColor() starts from the status colour and shifts its lightness until
 * the contrast with the background suffices; a colour that already reads well comes back
 * unchanged.
 */
#include "messenger/members/member_presence_info.h"

#include "theme/text_contrast.h"

#include <algorithm>

MemberPresenceInfo *MemberPresenceInfo::create(QQmlEngine *, QJSEngine *) {
    static MemberPresenceInfo *info = new MemberPresenceInfo;
    // The object is a shared static, so the QML engine must not own it.
    QJSEngine::setObjectOwnership(info, QJSEngine::CppOwnership);
    return info;
}

QVariantMap MemberPresenceInfo::sizeOf(MemberPresence::DotSize size) {
    return {{QStringLiteral("ringWidth"), size.ringWidth}, {QStringLiteral("diameter"), size.diameter}};
}

QVariantMap MemberPresenceInfo::statusDot(const QString &status, const QString &ringColor, double ringWidth,
                                          double diameter) const {
    const MemberPresence::StatusDot dot = MemberPresence::statusDot(status, ringColor, ringWidth, diameter);
    QString mark = QStringLiteral("none");
    if (dot.mark == MemberPresence::DotMark::Bar)
        mark = QStringLiteral("bar");
    else if (dot.mark == MemberPresence::DotMark::Disc)
        mark = QStringLiteral("disc");
    return {{QStringLiteral("status"), dot.status},       {QStringLiteral("fillColor"), dot.fillColor},
            {QStringLiteral("ringColor"), dot.ringColor}, {QStringLiteral("ringWidth"), dot.ringWidth},
            {QStringLiteral("diameter"), dot.diameter},   {QStringLiteral("mark"), mark},
            {QStringLiteral("markSize"), dot.markSize}};
}

QColor MemberPresenceInfo::textColor(const QColor &statusColour, const QColor &background) const {
    QColor colour = statusColour;
    // Chooses the direction: a background that calls for dark ink is light, so the text darkens;
    // on others it lightens.
    const bool lightSurface = TextContrast::inkOn(background) == QColor::fromRgba(TextContrast::kDarkInk);
    // Hue and saturation are read once and reused, so only lightness moves. A grey has hue -1,
    // which fromHslF() accepts.
    float hue = 0, saturation = 0, lightness = 0, alpha = 1;
    colour.getHslF(&hue, &saturation, &lightness, &alpha);
    // Small steps of lightness keep the hue recognisable; the ends (black, white) always read.
    // A little above the minimum: what is drawn blends the estimated background a little differently.
    while (TextContrast::ratio(colour, background) < TextContrast::kMinimumRatio + 0.1 && lightness > 0 &&
           lightness < 1) {
        // On a light background 0.50 becomes 0.48, then 0.46. The clamp makes the last step land
        // exactly on 0 or 1, which ends the loop.
        lightness = std::clamp(lightness + (lightSurface ? -0.02f : 0.02f), 0.0f, 1.0f);
        colour = QColor::fromHslF(hue, saturation, lightness);
    }
    return colour;
}
