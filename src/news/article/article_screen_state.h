#pragma once

#include "models/article.h"
#include "news/article/article_layout.h"
#include "news/article/content_blocks_model.h"
#include "news/comments/comments_load.h"
#include "news/site_api.h"
#include "widgets/load_state.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariant>

/// The state of the article page: the opener's record, the three loads that start together when the
/// page is made (the article itself, its comments, and for a review its reader-review figures), and
/// everything the page shows of the displayed article, which is the fetched one, or the opener's
/// record when the fetch failed. Only the comments and the review figures are ever fetched again.
class ArticleScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    /// The opener's `Article` (one QVariant), set once before the page is complete.
    Q_PROPERTY(QVariant article READ article WRITE setArticle NOTIFY articleChanged)
    /// True until the article fetch has ended, one way or the other.
    Q_PROPERTY(bool loading READ loading NOTIFY displayedChanged)
    Q_PROPERTY(ContentBlocksModel *blocks READ blocks CONSTANT)
    Q_PROPERTY(SiteApi *api READ api CONSTANT)

    // The displayed article.
    /// The id as QML numbers carry it (exact to 2^53).
    Q_PROPERTY(double postId READ postIdNumber NOTIFY displayedChanged)
    Q_PROPERTY(bool isReview READ isReview NOTIFY displayedChanged)
    /// The post is behind its password: its body is not sent, nor are its comments read.
    Q_PROPERTY(bool isProtected READ isProtected NOTIFY displayedChanged)
    /// The post names a web page (http or https) to open in the browser.
    Q_PROPERTY(bool canOpenOnSite READ canOpenOnSite NOTIFY displayedChanged)
    /// A post (not a review) with a featured image opens on its hero.
    Q_PROPERTY(bool heroShown READ heroShown NOTIFY displayedChanged)
    Q_PROPERTY(QString title READ title NOTIFY displayedChanged)
    /// The excerpt, trimmed.
    Q_PROPERTY(QString excerpt READ excerpt NOTIFY displayedChanged)
    /// The category's name, upper-cased; empty without one.
    Q_PROPERTY(QString categoryLabel READ categoryLabel NOTIFY displayedChanged)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY displayedChanged)
    /// The author's trimmed name; empty without one (and then no author box).
    Q_PROPERTY(QString authorName READ authorName NOTIFY displayedChanged)
    /// The meta bar's name: the author, or "Rédaction".
    Q_PROPERTY(QString bylineName READ bylineName NOTIFY displayedChanged)
    Q_PROPERTY(QString authorAvatarUrl READ authorAvatarUrl NOTIFY displayedChanged)
    Q_PROPERTY(QString dateLabel READ dateLabel NOTIFY displayedChanged)
    Q_PROPERTY(int readingMinutes READ readingMinutes NOTIFY displayedChanged)
    /// The YouTube videos of the body, each once, players first.
    Q_PROPERTY(QStringList videoIds READ videoIds NOTIFY displayedChanged)
    Q_PROPERTY(ReviewLayout review READ review NOTIFY displayedChanged)

    /// The width the body has; the layout follows it.
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY layoutChanged)
    Q_PROPERTY(ArticleLayout layout READ layout NOTIFY layoutChanged)

    /// The latest load of the comments (replaced by refreshComments).
    Q_PROPERTY(CommentsLoad *comments READ comments NOTIFY commentsChanged)
    Q_PROPERTY(LoadState::Value extrasStatus READ extrasStatus NOTIFY extrasChanged)
    /// The review figures' reply; empty while pending, after a failure and for a post.
    Q_PROPERTY(QJsonObject reviewExtras READ reviewExtras NOTIFY extrasChanged)
public:
    explicit ArticleScreenState(QObject *parent = nullptr);
    ~ArticleScreenState() override;

    QVariant article() const { return QVariant::fromValue(m_opener); }
    void setArticle(const QVariant &article);
    bool loading() const { return m_loading; }
    ContentBlocksModel *blocks() const { return m_blocks; }
    SiteApi *api() const { return m_api; }
    const Article &displayed() const { return m_displayed; }

    qint64 postId() const { return m_displayed.id; }
    double postIdNumber() const { return double(m_displayed.id); }
    bool isReview() const;
    bool isProtected() const { return m_displayed.isProtected; }
    bool canOpenOnSite() const;
    bool heroShown() const;
    QString title() const { return m_displayed.title; }
    QString excerpt() const { return m_displayed.excerpt.trimmed(); }
    QString categoryLabel() const { return m_displayed.categoryName.toUpper(); }
    QString imageUrl() const { return m_displayed.imageUrl.value_or(QString()); }
    QString authorName() const { return m_displayed.authorName.trimmed(); }
    QString bylineName() const;
    QString authorAvatarUrl() const { return m_displayed.authorAvatarUrl; }
    QString dateLabel() const { return m_dateLabel; }
    int readingMinutes() const { return m_readingMinutes; }
    QStringList videoIds() const { return m_videoIds; }
    ReviewLayout review() const { return m_review; }

    qreal width() const { return m_width; }
    void setWidth(qreal width);
    ArticleLayout layout() const { return ArticleLayout::forWidth(m_width); }

    CommentsLoad *comments() const { return m_comments; }
    LoadState::Value extrasStatus() const { return m_extrasStatus; }
    QJsonObject reviewExtras() const { return m_extras; }

    /// The article pages' date label ("5 mars 2024"); also the comments' date formatter.
    Q_INVOKABLE static QString formatDate(const QString &date);
    /// A video card's thumbnail.
    Q_INVOKABLE static QString videoThumbnail(const QString &videoId);
    /// A video card's tap: its watch page on the video service's mobile site, in the browser.
    Q_INVOKABLE void openVideo(const QString &videoId);
    /// After a comment was posted: a new load of the comments, as far as the member had read them.
    Q_INVOKABLE void refreshComments();
    /// The page scrolled to its end: the next comments, when there are more.
    Q_INVOKABLE void loadMoreComments();
    /// Opens the post's web page in the browser (a protected post asks its password there).
    Q_INVOKABLE void openOnSite();
    /// After a reader review was submitted: a new load of the review figures (reviews only).
    Q_INVOKABLE void reloadReviewExtras();
    /// The reader reviews' button: the game page, or failing that the readers' page in the browser.
    Q_INVOKABLE void openReadersGame(qint64 gameId, const QString &readersUrl);
    /// The same, completing when the game page has closed or the browser was asked; never fails.
    QCoro::Task<> openReadersGameFlow(qint64 gameId, QString readersUrl);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void articleChanged();
    void displayedChanged();
    void layoutChanged();
    void commentsChanged();
    void extrasChanged();

private:
    QCoro::Task<> loadArticle();
    QCoro::Task<> loadExtras();
    void startExtras();
    /// Shows the article once its body is read on a worker; a newer article shown meanwhile wins.
    QCoro::Task<> show(Article article);

    Article m_opener;
    Article m_displayed;
    bool m_loading = true;
    bool m_started = false;
    SiteApi *m_api = nullptr;
    ContentBlocksModel *m_blocks = nullptr;
    QString m_dateLabel;
    int m_readingMinutes = 1;
    QStringList m_videoIds;
    ReviewLayout m_review;
    qreal m_width = 0;
    QPointer<CommentsLoad> m_comments;
    LoadState::Value m_extrasStatus = LoadState::Ready;
    QJsonObject m_extras;
    int m_extrasGeneration = 0;
    int m_bodyGeneration = 0;
};
