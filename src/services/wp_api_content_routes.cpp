#include "models/record_json.h"
#include "models/review_rules.h"
#include "services/site_route_prefixes.h"
#include "services/wp_api_service.h"
#include "utils/app_error.h"
#include "utils/background_work.h"
#include "utils/date_utils.h"

#include <QCoroFuture>
#include <QDate>
#include <QJsonArray>

namespace {

const QString &kWpPath = SiteRoutePrefix::kWp;
const QString &kMobilePath = SiteRoutePrefix::kMobile;
/// The comments of a post asked for in one request (WordPress's largest page).
constexpr qsizetype kCommentsPage = 100;
/// The comments read of one page at most, for a site that ignores `per_page`.
constexpr qsizetype kMaxCommentsOfAPage = 1000;

/// What a post's embedded data is read for: its author, its featured image and its category. Asked
/// by name so that WordPress leaves out the rest (the replies, that is ten comments a post).
const QString kEmbeds = QStringLiteral("author,wp:featuredmedia,wp:term");

/// The fields of a post that the lists show (Article::fromJson reads these and no others): no body.
/// Measured on WordPress 6.1: with `_fields`, a post embeds only the links that `_fields` names
/// (`_links` whole, or `_links.<rel>` one by one); `_embedded` itself in `_fields` embeds nothing.
/// The review figures stand in `meta` or, on some sites, at the top level; a name the site does not
/// have is left out of its answer.
const QString kListFields = QStringLiteral(
    "id,date,type,link,sticky,title,excerpt,content.protected,meta,"
    "comment_count,comments_count,zvr_comment_count,zvr_editor_rating,zentrovia_review_rating,"
    "zentrovia_review_verdict,zentrovia_review_platform,zentrovia_review_pros,zentrovia_review_cons,"
    "zentrovia_review_score_gameplay,zentrovia_review_score_technique,zentrovia_review_score_da,"
    "zentrovia_review_score_lifespan,zentrovia_review_product_type,"
    "_links.author,_links.wp:featuredmedia,_links.wp:term");

/// The query of a list of posts: what it shows, with the embedded data it reads.
FormFields listQuery(int count) {
    return {
        {QStringLiteral("_embed"), kEmbeds},
        {QStringLiteral("_fields"), kListFields},
        {QStringLiteral("per_page"), QString::number(count)},
    };
}

QString agendaEventsPath() {
    return SiteRoutePrefix::kAgenda + QStringLiteral("/events");
}
QString mobileGamesPath() {
    return kMobilePath + QStringLiteral("/games");
}
QString mobileGamePath(qint64 gameId) {
    return mobileGamesPath() + QLatin1Char('/') + QString::number(gameId);
}
QString mobileGameReaderReviewsPath(qint64 gameId) {
    return mobileGamePath(gameId) + QStringLiteral("/reader-reviews");
}
QString mobileReviewExtrasPath(qint64 reviewId) {
    return kMobilePath + QStringLiteral("/review/") + QString::number(reviewId) + QStringLiteral("/extras");
}
QString mobileSubmitUserReviewPath() {
    return kMobilePath + QStringLiteral("/review/submit-user");
}
QString mobileCommentsPath() {
    return kMobilePath + QStringLiteral("/comments");
}

bool isSuccess(int status) {
    return status >= 200 && status <= 299;
}

// Readers' own reviews share the review route with the editorial ones; the lists show only the latter.
bool isUserReview(const QJsonObject &review) {
    const QJsonValue meta = review.value(QStringLiteral("meta"));
    if (!meta.isObject())
        return false;
    return Json::text(meta.toObject().value(QStringLiteral("zentrovia_review_type"))).trimmed().toLower() ==
           QLatin1String("user");
}

QList<Article> articlesFromList(const QJsonValue &reply) {
    if (!reply.isArray())
        RecordJson::throwTypeError(QStringLiteral("articles"), QStringLiteral("réponse"));
    QList<Article> articles;
    for (const QJsonValue &entry : reply.toArray()) {
        if (!entry.isObject())
            RecordJson::throwTypeError(QStringLiteral("articles"), QStringLiteral("réponse"));
        articles.append(Article::fromJson(entry.toObject()));
    }
    return articles;
}

// The editorial reviews of the review route's reply; nothing when the reply is not a list.
std::optional<QList<Article>> reviewsFromList(const QJsonValue &reply) {
    if (!reply.isArray())
        return std::nullopt;
    QList<Article> reviews;
    for (const QJsonValue &entry : reply.toArray()) {
        if (entry.isObject() && !isUserReview(entry.toObject()))
            reviews.append(Article::fromJson(entry.toObject()));
    }
    return reviews;
}

std::optional<int> headerInt(const HttpReply &reply, const QByteArray &name) {
    bool ok = false;
    const int value = reply.header(name).trimmed().toInt(&ok);
    return ok && value >= 0 ? std::optional<int>(value) : std::nullopt;
}

QJsonValue zeroWhenNull(const QJsonValue &value) {
    return value.isUndefined() || value.isNull() ? QJsonValue(0) : value;
}

// The review category of a site without a review route: its name or slug says "critique", or its
// slug says "test".
std::optional<QJsonObject> reviewCategory(const QList<QJsonObject> &categories) {
    for (const QJsonObject &category : categories) {
        const QString slug = Json::text(category.value(QStringLiteral("slug"))).toLower();
        const QString name = Json::text(category.value(QStringLiteral("name"))).toLower();
        if (slug.contains(QLatin1String("critique")) || name.contains(QLatin1String("critique")) ||
            slug.contains(QLatin1String("test")))
            return category;
    }
    return std::nullopt;
}

qint64 categoryId(const QJsonValue &id) {
    if (RecordJson::isInteger(id))
        return WpApiService::jsonInt(id);
    return Json::parseInteger(Json::textOf(id)).value_or(0);
}

} // namespace

QCoro::Task<QList<Article>> WpApiService::fetchLatestArticles(int count, std::optional<qint64> categoryId,
                                                              int page) const {
    co_return (co_await fetchLatestArticlesPage(count, categoryId, page)).articles;
}

QCoro::Task<WpApiService::ArticlePage>
WpApiService::fetchLatestArticlesPage(int count, std::optional<qint64> categoryId, int page) const {
    FormFields query = listQuery(count);
    query.append({QStringLiteral("page"), QString::number(page < 1 ? 1 : page)});
    if (categoryId && *categoryId > 0)
        query.append({QStringLiteral("categories"), QString::number(*categoryId)});
    const QUrl uri = siteUri(kWpPath + QStringLiteral("/posts"), query);
    // getJson's reply, with the paging headers kept and WordPress's answer to a
    // page past the last (400 rest_post_invalid_page_number) read as the empty page it is.
    const HttpReply reply = co_await getReply(uri);
    if (reply.status == 400 && restErrorCode(reply) == QLatin1String("rest_post_invalid_page_number"))
        co_return ArticlePage{};
    if (reply.status != 200)
        throw replyFailure(reply);
    ArticlePage result;
    // Each post's title and excerpt are parsed for their text: on a worker, with the reply's decoding.
    // (The future is named: GCC 12 destroys a temporary of a co_await expression twice.)
    const QFuture<QList<Article>> reading =
        BackgroundWork::run([reply] { return articlesFromList(decodeReply(reply)); });
    result.articles = co_await reading;
    result.total = headerInt(reply, "x-wp-total");
    result.totalPages = headerInt(reply, "x-wp-totalpages");
    co_return result;
}

QCoro::Task<QList<Article>> WpApiService::fetchFrontPageArticles(int count) const {
    // The site's front page shows its sticky posts first, then the latest others. The two lists are
    // asked together: neither depends on the other.
    FormFields stickyQuery = listQuery(count);
    stickyQuery.append({QStringLiteral("sticky"), QStringLiteral("true")});
    const QUrl stickyUri = siteUri(kWpPath + QStringLiteral("/posts"), stickyQuery);
    QCoro::Task<ArticlePage> latestRequest = fetchLatestArticlesPage(count, std::nullopt, 1);
    QCoro::Task<HttpReply> stickyRequest = getReply(stickyUri);
    const ArticlePage latest = co_await std::move(latestRequest);
    const HttpReply stickyReply = co_await std::move(stickyRequest);
    if (stickyReply.status != 200)
        throw replyFailure(stickyReply);
    const QFuture<QList<Article>> reading =
        BackgroundWork::run([stickyReply] { return articlesFromList(decodeReply(stickyReply)); });
    const QList<Article> sticky = co_await reading;
    QList<Article> page = sticky;
    for (const Article &article : latest.articles) {
        if (std::none_of(sticky.begin(), sticky.end(), [&](const Article &s) { return s.id == article.id; }))
            page.append(article);
    }
    co_return page;
}

QCoro::Task<Article> WpApiService::fetchArticleById(qint64 id, QString postType) const {
    const QString route =
        postType == QLatin1String("review") ? QStringLiteral("/review/") : QStringLiteral("/posts/");
    const QUrl uri = siteUri(kWpPath + route + QString::number(id), {{QStringLiteral("_embed"), kEmbeds}});
    const HttpReply reply = co_await getReply(uri);
    if (reply.status != 200)
        throw replyFailure(reply);
    // A body of a megabyte costs the reader tens of milliseconds (the JSON, then the HTML for its
    // text): a worker's, not the window's.
    const QFuture<Article> reading = BackgroundWork::run([reply] {
        const QJsonValue decoded = decodeReply(reply);
        if (!decoded.isObject())
            RecordJson::throwTypeError(QStringLiteral("article"), QStringLiteral("réponse"));
        return Article::fromJson(decoded.toObject());
    });
    co_return co_await reading;
}

QCoro::Task<QList<Article>> WpApiService::fetchLatestReviews(int count) const {
    std::exception_ptr refused;
    try {
        const HttpReply reply =
            co_await getReply(siteUri(kWpPath + QStringLiteral("/review"), listQuery(count)));
        if (reply.status != 200)
            throw replyFailure(reply);
        const QFuture<std::optional<QList<Article>>> reading =
            BackgroundWork::run([reply] { return reviewsFromList(decodeReply(reply)); });
        if (const std::optional<QList<Article>> reviews = co_await reading)
            co_return *reviews;
    } catch (const AppError &error) {
        // A site without the review route (or with a record that cannot be read): the review
        // category's posts instead. A route kept for members is said so when the fallback cannot
        // stand in for it.
        if (error.kind() == AppError::Kind::SignInRequired)
            refused = std::current_exception();
    } catch (const std::exception &) {
    }
    // A fallback that cannot be read either is the section's failure, not an empty list.
    std::exception_ptr failed;
    try {
        const QList<QJsonObject> categories = co_await fetchArticleCategories();
        const std::optional<QJsonObject> category = reviewCategory(categories);
        const qint64 id = category ? categoryId(category->value(QStringLiteral("id"))) : 0;
        if (id > 0)
            co_return co_await fetchLatestArticles(count, id, 1);
    } catch (const std::exception &) {
        failed = std::current_exception();
    }
    if (refused)
        std::rethrow_exception(refused);
    if (failed)
        std::rethrow_exception(failed);
    co_return QList<Article>();
}

QCoro::Task<QList<Article>> WpApiService::fetchLatestReviewsByProductType(QString productType) const {
    if (productType.trimmed().isEmpty())
        co_return co_await fetchLatestReviews(10);
    const QList<Article> reviews = co_await fetchLatestReviews(40);
    co_return ReviewRules::ofProductType(reviews, productType);
}

QCoro::Task<QList<QJsonObject>> WpApiService::fetchArticleCategories() const {
    const QUrl uri = siteUri(kWpPath + QStringLiteral("/categories"),
                             {{QStringLiteral("per_page"), QStringLiteral("100")},
                              {QStringLiteral("hide_empty"), QStringLiteral("1")}});
    const QJsonValue reply = co_await getJson(uri);
    QList<QJsonObject> categories;
    if (!reply.isArray())
        co_return categories;
    for (const QJsonValue &entry : reply.toArray()) {
        if (!entry.isObject())
            continue;
        const QJsonObject site = entry.toObject();
        const QJsonObject category{
            {QStringLiteral("id"), zeroWhenNull(site.value(QStringLiteral("id")))},
            {QStringLiteral("name"), RecordJson::siteName(Json::text(site.value(QStringLiteral("name"))))},
            {QStringLiteral("slug"), Json::text(site.value(QStringLiteral("slug")))},
            {QStringLiteral("count"), zeroWhenNull(site.value(QStringLiteral("count")))},
        };
        if (!category.value(QStringLiteral("name")).toString().trimmed().isEmpty())
            categories.append(category);
    }
    co_return categories;
}

QCoro::Task<QList<ArticleComment>> WpApiService::fetchCommentsForArticle(qint64 postId) const {
    co_return (co_await fetchArticleCommentsPage(postId, 1)).comments;
}

QCoro::Task<WpApiService::CommentsPage> WpApiService::fetchArticleCommentsPage(qint64 postId,
                                                                               int page) const {
    const QUrl uri = siteUri(kWpPath + QStringLiteral("/comments"),
                             {
                                 {QStringLiteral("post"), QString::number(postId)},
                                 {QStringLiteral("per_page"), QString::number(kCommentsPage)},
                                 {QStringLiteral("orderby"), QStringLiteral("date")},
                                 {QStringLiteral("order"), QStringLiteral("asc")},
                                 {QStringLiteral("status"), QStringLiteral("approve")},
                                 {QStringLiteral("page"), QString::number(page < 1 ? 1 : page)},
                             });
    const HttpReply reply = co_await getReply(uri);
    if (reply.status != 200)
        throw replyFailure(reply);
    // Each comment's HTML is parsed for its text: on a worker, as a member may post anything, and the
    // reply decoded there too. (The future is named: GCC 12 destroys a temporary of a co_await
    // expression twice.)
    const QFuture<QList<ArticleComment>> reading = BackgroundWork::run([reply] {
        const QJsonValue list = decodeReply(reply);
        if (!list.isArray())
            throw AppError(QStringLiteral("Format commentaires invalide."));
        QList<ArticleComment> comments;
        for (const QJsonValue &entry : list.toArray()) {
            if (comments.size() == kMaxCommentsOfAPage)
                break;
            if (!entry.isObject())
                RecordJson::throwTypeError(QStringLiteral("commentaires"), QStringLiteral("réponse"));
            comments.append(ArticleComment::fromJson(entry.toObject()));
        }
        return comments;
    });
    CommentsPage result;
    result.comments = co_await reading;
    result.total = headerInt(reply, "x-wp-total");
    result.totalPages = headerInt(reply, "x-wp-totalpages");
    co_return result;
}

namespace {

// The comment that a 2xx reply carries (WordPress's object itself, or the site route's `comment`);
// nothing when the reply is anything else (a cache's page, `false`, a comment without an id).
std::optional<WpApiService::CommentOutcome> postedComment(const HttpReply &reply) {
    QJsonValue decoded;
    try {
        decoded = Json::decode(SiteTransport::jsonBytes(reply));
    } catch (const AppError &) {
        return std::nullopt;
    }
    QJsonObject comment = decoded.toObject();
    if (comment.value(QStringLiteral("comment")).isObject())
        comment = comment.value(QStringLiteral("comment")).toObject();
    if (WpApiService::jsonInt(comment.value(QStringLiteral("id"))) <= 0)
        return std::nullopt;
    const QString status = Json::text(comment.value(QStringLiteral("status")));
    if (status == QLatin1String("approved"))
        return WpApiService::CommentOutcome::Published;
    if (status == QLatin1String("hold") || status == QLatin1String("unapproved"))
        return WpApiService::CommentOutcome::Held;
    return std::nullopt;
}

} // namespace

QCoro::Task<WpApiService::CommentOutcome> WpApiService::submitComment(CommentSubmission comment) const {
    FormFields fields{
        {QStringLiteral("post"), QString::number(comment.postId)},
        {QStringLiteral("content"), comment.content},
    };
    if (comment.parentId > 0)
        fields.append({QStringLiteral("parent"), QString::number(comment.parentId)});
    if (comment.authorName && !comment.authorName->trimmed().isEmpty())
        fields.append({QStringLiteral("author_name"), comment.authorName->trimmed()});
    if (comment.authorEmail && !comment.authorEmail->trimmed().isEmpty())
        fields.append({QStringLiteral("author_email"), comment.authorEmail->trimmed()});

    // The jar is read as it stands: the comments panel offers the member form only once a session
    // is known, so a submission does not wait for the stored jar.
    HeaderList headers{{"content-type", "application/x-www-form-urlencoded; charset=utf-8"}};
    headers += siteHeaders();
    const QByteArray body = encodeForm(fields);
    const bool member = hasWpSession();

    // WordPress treats a cookie session without its REST nonce as a guest; a nonce it refuses (the
    // session's nonce has expired) is fetched anew once.
    HttpReply first;
    for (const bool refreshNonce : {false, true}) {
        HeaderList withNonce = headers;
        const std::optional<QByteArray> nonce = co_await restNonce(refreshNonce);
        // A member whose session the site ended is signed out, not sent on as a guest.
        if (member && !hasWpSession())
            throw AppError(QStringLiteral("Session expirée : reconnectez-vous."));
        if (nonce)
            withNonce.append({"x-wp-nonce", *nonce});
        HttpRequest wordpress{"POST", siteUri(kWpPath + QStringLiteral("/comments")), withNonce, body,
                              HttpRequest::Redirects::None};
        first = co_await send(std::move(wordpress));
        // Only a refusal of the nonce itself (an expired session nonce) is worth a second try.
        if (!nonce || first.status != 403 ||
            restErrorCode(first) != QLatin1String("rest_cookie_invalid_nonce"))
            break;
    }
    if (isSuccess(first.status)) {
        if (const auto outcome = postedComment(first))
            co_return *outcome;
        throw AppError(unreadableText());
    }
    // Only a refusal of the author (a guest, a cookie without its nonce) goes on to the site's own
    // route; a failing site is not asked twice, and a comment that WordPress judged itself (a
    // flood, a duplicate, a closed post) keeps WordPress's word.
    const bool authorRefused = first.status == 401 || first.status == 403;
    if (!authorRefused)
        throw replyFailure(first);

    // WordPress refuses guests (and cookie sessions without a nonce); the site's own route takes both.
    HttpRequest mobile{"POST", siteUri(mobileCommentsPath()), headers, body, HttpRequest::Redirects::None};
    const HttpReply second = co_await sendJudgingSession(std::move(mobile));
    if (isSuccess(second.status)) {
        if (const auto outcome = postedComment(second))
            co_return *outcome;
        throw AppError(unreadableText());
    }
    // The site's route is missing (plain WordPress): WordPress's own refusal is the one to show.
    if (second.status == 404 && restErrorCode(second) == QLatin1String("rest_no_route"))
        throw replyFailure(first);
    throw replyFailure(second);
}

QCoro::Task<QList<GeekEvent>> WpApiService::fetchUpcomingGeekEvents() const {
    const QString from = DateUtils::isoDate(QDate::currentDate()) + QStringLiteral(" 00:00:00");
    const QUrl uri = siteUri(agendaEventsPath(), {{QStringLiteral("per_page"), QStringLiteral("8")},
                                                  {QStringLiteral("from"), from}});
    const QJsonValue reply = co_await getJson(uri);
    if (!reply.isObject())
        throw AppError(QStringLiteral("Format agenda invalide."));
    QList<GeekEvent> events;
    const QJsonValue list = reply.toObject().value(QStringLiteral("events"));
    if (!list.isArray())
        co_return events;
    for (const QJsonValue &entry : list.toArray()) {
        if (!entry.isObject())
            continue;
        GeekEvent event = GeekEvent::fromJson(entry.toObject());
        if (event.id > 0 && !event.title.trimmed().isEmpty())
            events.append(std::move(event));
    }
    co_return events;
}

QCoro::Task<QList<Game>> WpApiService::fetchGames() const {
    const QJsonValue reply = co_await getJson(siteUri(mobileGamesPath()));
    if (!reply.isObject())
        throw AppError(QStringLiteral("Format jeux invalide."));
    const QJsonValue list = reply.toObject().value(QStringLiteral("games"));
    if (!list.isArray())
        throw AppError(QStringLiteral("Liste des jeux invalide."));
    QList<Game> games;
    for (const QJsonValue &entry : list.toArray()) {
        if (entry.isObject())
            games.append(Game::fromJson(entry.toObject()));
    }
    co_return games;
}

QCoro::Task<Game> WpApiService::fetchGameById(qint64 gameId) const {
    const QJsonValue reply = co_await getJson(siteUri(mobileGamePath(gameId)));
    if (!reply.isObject())
        throw AppError(QStringLiteral("Format détail jeu invalide."));
    const QJsonValue game = reply.toObject().value(QStringLiteral("game"));
    if (!game.isObject())
        throw AppError(QStringLiteral("Données du jeu invalides."));
    co_return Game::fromJson(game.toObject());
}

QCoro::Task<QJsonObject> WpApiService::fetchGameReaderReviews(qint64 gameId, int page, QString sort) const {
    const QUrl uri =
        siteUri(mobileGameReaderReviewsPath(gameId), {
                                                         {QStringLiteral("page"), QString::number(page)},
                                                         {QStringLiteral("per_page"), QStringLiteral("10")},
                                                         {QStringLiteral("sort"), sort},
                                                     });
    const QJsonValue reply = co_await getJson(uri);
    if (!reply.isObject())
        throw AppError(QStringLiteral("Format avis lecteurs invalide."));
    co_return reply.toObject();
}

QCoro::Task<QJsonObject> WpApiService::fetchReviewExtras(qint64 reviewId) const {
    const QJsonValue reply = co_await getJson(siteUri(mobileReviewExtrasPath(reviewId)));
    if (!reply.isObject())
        throw AppError(QStringLiteral("Format extras review invalide."));
    co_return reply.toObject();
}

QCoro::Task<QJsonObject> WpApiService::submitUserReaderReview(ReaderReviewSubmission review) const {
    OrderedJsonObject body{
        {QStringLiteral("game_id"), review.gameId},
        {QStringLiteral("title"), review.title},
        {QStringLiteral("content"), review.content},
        {QStringLiteral("rating"), review.rating},
        {QStringLiteral("product_type"), QStringLiteral("game")},
    };
    // Exactly the JSON POST of the other routes: the jar's load, the headers, the reply decoded
    // before the status is judged.
    co_return co_await postJson(siteUri(mobileSubmitUserReviewPath()), std::move(body));
}
