/*
 * Turns MemberPresence's description of a status dot into maps that QML can read. create() hands
 * out one shared object; sizeOf() converts a size alone, statusDot() a whole dot with its mark as
 * a word.
 */
#include "messenger/member_presence_info.h"

MemberPresenceInfo *MemberPresenceInfo::create(QQmlEngine *, QJSEngine *) {
    // Later calls return this same object, so C++ keeps the ownership and no QML engine deletes
    // it.
    static MemberPresenceInfo *info = new MemberPresenceInfo;
    QJSEngine::setObjectOwnership(info, QJSEngine::CppOwnership);
    return info;
}

QVariantMap MemberPresenceInfo::sizeOf(MemberPresence::DotSize size) {
    return {{QStringLiteral("ringWidth"), size.ringWidth}, {QStringLiteral("diameter"), size.diameter}};
}

QVariantMap MemberPresenceInfo::statusDot(const QString &status, const QString &ringColor, double ringWidth,
                                          double diameter) const {
    const MemberPresence::StatusDot dot = MemberPresence::statusDot(status, ringColor, ringWidth, diameter);
    // Stays "none" for a mark that is neither Bar nor Disc.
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
