/*
 * Announces requests for a member's mini-profile: show() ignores ids below 1 and emits requested
 * with the id, name and login.
 */
#include "messenger/member_mini_profile.h"

MemberMiniProfile &MemberMiniProfile::instance() {
    static MemberMiniProfile profile;
    return profile;
}

MemberMiniProfile *MemberMiniProfile::create(QQmlEngine *, QJSEngine *) {
    // The QML engine must not delete a function static.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void MemberMiniProfile::show(QObject *, qint64 userId, const QString &displayName, const QString &,
                             const QString &, const QString &username) {
    if (userId < 1)
        return;
    emit requested(userId, displayName, username);
}
