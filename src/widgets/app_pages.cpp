/*
 * Turns typed arguments into the property map of a target page and waits on the navigator until
 * that page closes. The map keys are the property names the QML pages declare, so renaming one
 * there means renaming it here. The openers take their arguments by value, as they are coroutines
 * that may outlive the caller's variables.
 */
#include "widgets/app_pages.h"

#include "widgets/app_navigator.h"

#include <QVariant>
#include <QVariantMap>

namespace AppPages {

QUrl articlePage() {
    return AppNavigator::page(QStringLiteral("News"), QStringLiteral("ArticleScreen"));
}

QCoro::Task<> article(Article article) {
    // A named map: GCC 12 mishandles a braced argument inside co_await.
    QVariantMap properties{{QStringLiteral("article"), QVariant::fromValue(article)}};
    co_await AppNavigator::instance().pushAndWait(articlePage(), std::move(properties));
}

QUrl publicProfilePage() {
    return AppNavigator::screen(QStringLiteral("PublicProfileScreen"));
}

// Without a login the key is left out altogether, so the page keeps its own default:
// publicProfile(42) passes userId alone. A login that is present but empty is still passed.
QCoro::Task<> publicProfile(qint64 userId, std::optional<QString> login) {
    QVariantMap properties{{QStringLiteral("userId"), userId}};
    if (login)
        properties.insert(QStringLiteral("username"), *login);
    co_await AppNavigator::instance().pushAndWait(publicProfilePage(), std::move(properties));
}

QUrl accountPage() {
    return AppNavigator::screen(QStringLiteral("ProfileScreen"));
}

QCoro::Task<> account() {
    co_await AppNavigator::instance().pushAndWait(accountPage());
}

QUrl conversationPage() {
    return AppNavigator::page(QStringLiteral("Messenger"), QStringLiteral("PrivateConversationScreen"));
}

QCoro::Task<> conversation(qint64 otherUserId, QString otherName, QString avatarUrl, bool isOnline) {
    const QUrl page = conversationPage();
    // Checked before anything is pushed; the task then completes at once, just as if the page had
    // been closed.
    if (!AppNavigator::exists(page))
        co_return;
    // These values are a snapshot taken at opening; a later change of the online state does not
    // reach the page through this map.
    QVariantMap properties{{QStringLiteral("otherUserId"), otherUserId},
                           {QStringLiteral("otherName"), otherName},
                           {QStringLiteral("avatarUrl"), avatarUrl},
                           {QStringLiteral("isOnline"), isOnline},
                           {QStringLiteral("embedded"), false}};
    co_await AppNavigator::instance().pushAndWait(page, std::move(properties));
}

} // namespace AppPages
