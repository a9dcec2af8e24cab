#pragma once

#include "models/article.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <optional>

/// The pages that one area opens in another, by their file and with the initial properties each
/// page declares: an opener names no page and builds no property map of its own. Each opener pushes
/// the page at once and completes when it has closed.
namespace AppPages {

/// The article page (a news post or a review); the page fetches the full article and shows this
/// record in its place when the fetch fails.
QUrl articlePage();
QCoro::Task<> article(Article article);

/// A member's public profile; `login`, when present, goes to the site with the request.
QUrl publicProfilePage();
QCoro::Task<> publicProfile(qint64 userId, std::optional<QString> login = std::nullopt);

/// The account page: the member's own profile, or the sign-in form while signed out.
QUrl accountPage();
QCoro::Task<> account();

/// The private conversation with a member, as its own page. A build without that page opens
/// nothing rather than an empty page.
QUrl conversationPage();
QCoro::Task<> conversation(qint64 otherUserId, QString otherName, QString avatarUrl, bool isOnline = false);

} // namespace AppPages
