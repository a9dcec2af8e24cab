#include "messenger/members/member_mini_profile.h"

#include "messenger/members/member_mini_profile_card.h"

MemberMiniProfile &MemberMiniProfile::instance() {
    static MemberMiniProfile profile;
    return profile;
}

MemberMiniProfile *MemberMiniProfile::create(QQmlEngine *, QJSEngine *) {
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void MemberMiniProfile::show(QObject *context, qint64 userId, const QString &displayName,
                             const QString &avatarUrl, const QString &status, const QString &username) {
    if (userId < 1)
        return;
    emit requested(userId, displayName, username);
    // A message's author has no role in the card: the role belongs to the members panel.
    showMemberMiniProfile(context, userId, displayName, avatarUrl, status, username, QString());
}
