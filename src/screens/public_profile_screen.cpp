/*
 * Opens a member's public profile through AppNavigator by screen name and stays suspended until
 * pushAndWait completes; the username is passed only when there is one.
 */
#include "screens/public_profile_screen.h"

#include "widgets/app_navigator.h"

QCoro::Task<> PublicProfileScreen::open(QObject *context, qint64 userId, std::optional<QString> username) {
    Q_UNUSED(context);
    QVariantMap properties{{QStringLiteral("userId"), userId}};
    if (username)
        properties.insert(QStringLiteral("username"), *username);
    co_await AppNavigator::instance().pushAndWait(AppNavigator::screen(QStringLiteral("PublicProfileScreen")),
                                                  properties);
}
