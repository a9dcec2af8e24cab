#include "news/article/article_screen_state.h"

#include "models/article_rules.h"
#include "models/review_rules.h"
#include "news/article/content_blocks_model.h"
#include "news/comments/comments_load.h"
#include "news/site_api.h"
#include "platform/url_launcher.h"
#include "services/wp_api_service.h"
#include "utils/article_html.h"
#include "utils/background_work.h"
#include "utils/content_rules.h"
#include "utils/link_rules.h"
#include "utils/video_link_utils.h"
#include "widgets/app_navigator.h"

#include <QCoroFuture>
#include <optional>

namespace {
const QString kGameDetailPage = QStringLiteral("GameDetailScreen");
} // namespace

ArticleScreenState::ArticleScreenState(QObject *parent)
    : QObject(parent), m_api(new SiteApi(this)), m_blocks(new ContentBlocksModel(this)) {}

ArticleScreenState::~ArticleScreenState() = default;

void ArticleScreenState::setArticle(const QVariant &article) {
    if (m_started)
        return; // the opener's record is given once
    m_opener = article.value<Article>();
    m_displayed = m_opener;
    emit articleChanged();
}

bool ArticleScreenState::isReview() const {
    return ReviewRules::isReview(m_displayed);
}

bool ArticleScreenState::canOpenOnSite() const {
    return LinkRules::isWebUrl(QUrl(WpApiService::remapSiteUrlForWebView(m_displayed.link)));
}

void ArticleScreenState::openOnSite() {
    const QUrl address(WpApiService::remapSiteUrlForWebView(m_displayed.link));
    if (LinkRules::isWebUrl(address))
        openExternalUrl(address);
}

bool ArticleScreenState::heroShown() const {
    return !isReview() && !imageUrl().isEmpty();
}

QString ArticleScreenState::bylineName() const {
    const QString name = authorName();
    return name.isEmpty() ? QStringLiteral("Rédaction") : name;
}

void ArticleScreenState::setWidth(qreal width) {
    if (qFuzzyCompare(m_width + 1, width + 1))
        return;
    const ArticleLayout before = layout();
    m_width = width;
    if (layout() != before)
        emit layoutChanged();
}

QString ArticleScreenState::formatDate(const QString &date) {
    return ContentRules::longDateLabel(date);
}

QString ArticleScreenState::videoThumbnail(const QString &videoId) {
    return youtubeThumbnailUrl(videoId);
}

void ArticleScreenState::openVideo(const QString &videoId) {
    openExternalUrl(QUrl(youtubeWatchUrl(videoId)));
}

void ArticleScreenState::componentComplete() {
    if (m_started)
        return;
    m_started = true;
    // The three loads leave together; none waits for another.
    loadArticle();
    // WordPress refuses the comments of a protected post (in English): they are not asked for.
    if (!m_opener.isProtected)
        refreshComments();
    if (ReviewRules::isReview(m_opener))
        startExtras();
}

void ArticleScreenState::refreshComments() {
    // The new load reads on to the page the member had reached, so that the list he was reading
    // (and a new comment at its end) comes back.
    const int pages = m_comments ? m_comments->pagesRead() : 1;
    if (m_comments)
        m_comments->deleteLater();
    m_comments =
        CommentsLoad::start(m_api->service(), m_opener.id, this, pages, [this] { refreshComments(); });
    emit commentsChanged();
}

void ArticleScreenState::loadMoreComments() {
    if (m_comments)
        m_comments->loadMore();
}

void ArticleScreenState::reloadReviewExtras() {
    if (isReview())
        startExtras();
}

void ArticleScreenState::startExtras() {
    m_extrasStatus = LoadState::Loading;
    m_extras = {};
    emit extrasChanged();
    loadExtras();
}

QCoro::Task<> ArticleScreenState::loadExtras() {
    QPointer<ArticleScreenState> self(this);
    const int generation = ++m_extrasGeneration;
    const WpApiService api = m_api->service();
    std::optional<QJsonObject> extras;
    try {
        extras = co_await api.fetchReviewExtras(m_opener.id);
    } catch (const std::exception &) {
    }
    if (!self || generation != m_extrasGeneration)
        co_return; // the page is gone, or a newer load took over
    m_extrasStatus = extras ? LoadState::Ready : LoadState::Failed;
    m_extras = extras.value_or(QJsonObject());
    emit extrasChanged();
}

QCoro::Task<> ArticleScreenState::loadArticle() {
    QPointer<ArticleScreenState> self(this);
    const WpApiService api = m_api->service();
    const Article opener = m_opener;
    std::optional<Article> fetched;
    bool refusedBySite = false;
    try {
        fetched = co_await api.fetchArticleById(opener.id, opener.postType);
    } catch (const AppError &error) {
        refusedBySite = error.kind() != AppError::Kind::Transport;
    } catch (const std::exception &) {
    }
    // A game page hands its related articles over as posts; a review among them is refused by the
    // post route and found on the review route.
    if (!fetched && refusedBySite && !ReviewRules::isReview(opener)) {
        try {
            fetched = co_await api.fetchArticleById(opener.id, QStringLiteral("review"));
        } catch (const std::exception &) {
        }
    }
    if (!self)
        co_return;
    const Article article = fetched.value_or(opener);
    co_await show(article);
    if (!self)
        co_return;
    // The review route found a review the opener took for a post: its reader figures too.
    if (ReviewRules::isReview(article) && !ReviewRules::isReview(opener))
        startExtras();
}

namespace {

/// What the page draws of a body, read on a worker: the body is parsed once, never on the window's
/// thread.
struct BodyReading {
    ArticleHtml::BodyReading body;
    QStringList videoIds;
};

BodyReading readBody(const QString &html) {
    return BodyReading{ArticleHtml::readBody(html), extractYoutubeIds(html)};
}

} // namespace

QCoro::Task<> ArticleScreenState::show(Article article) {
    QPointer<ArticleScreenState> self(this);
    const int generation = ++m_bodyGeneration;
    // A protected post has no comments to read: its panel goes at once.
    if (article.isProtected && m_comments) {
        m_comments->deleteLater();
        m_comments = nullptr;
        emit commentsChanged();
    }
    const QString html = ArticleRules::bodyHtml(article);
    // Named, not a temporary of the co_await: GCC 12 destroys those twice.
    const QFuture<BodyReading> work = BackgroundWork::run([html] { return readBody(html); });
    const BodyReading reading = co_await work;
    if (!self || generation != m_bodyGeneration)
        co_return; // the page is gone, or a newer article took over
    m_displayed = article;
    m_blocks->setBlocks(reading.body.blocks);
    m_videoIds = reading.videoIds;
    m_readingMinutes = ContentRules::readingMinutesOfText(reading.body.plainText);
    m_dateLabel = formatDate(article.date);
    // The verdict of a review without one falls back on the body's text; a post needs none.
    m_review =
        ReviewRules::isReview(article) ? ReviewLayout::of(article, reading.body.plainText) : ReviewLayout();
    m_loading = false;
    emit displayedChanged();
}

void ArticleScreenState::openReadersGame(qint64 gameId, const QString &readersUrl) {
    openReadersGameFlow(gameId, readersUrl);
}

QCoro::Task<> ArticleScreenState::openReadersGameFlow(qint64 gameId, QString readersUrl) {
    QPointer<ArticleScreenState> self(this);
    const WpApiService api = m_api->service();
    std::optional<Game> game;
    try {
        game = co_await api.fetchGameById(gameId);
    } catch (const std::exception &) {
    }
    if (!self)
        co_return; // the page has closed: nothing to open from
    if (game) {
        QVariantMap properties{{QStringLiteral("game"), QVariant::fromValue(*game)}};
        co_await AppNavigator::instance().pushAndWait(
            AppNavigator::page(QStringLiteral("News"), kGameDetailPage), std::move(properties));
        co_return;
    }
    // Only a web address goes to the browser: any other scheme (javascript:, file:…) does nothing.
    const QUrl address(WpApiService::remapSiteUrlForWebView(readersUrl.trimmed()));
    if (LinkRules::isWebUrl(address))
        openExternalUrl(address);
}
