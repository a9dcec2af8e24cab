#pragma once

#include "news/comments/comment_thread_model.h"
#include "news/comments/comments_load.h"
#include "news/site_api.h"
#include "widgets/load_state.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>

/// The state of an article's comments panel: the page's load of the comments it follows, the thread
/// list made from it, the composer's fields, the comment being answered, and the posting of a comment
/// through the page's site handle. The panel lives as long as the page shows it; a post that ends
/// after it has gone shows nothing and tells nobody.
class DiscuzCommentsPanelState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    /// The article the comments go to (QML numbers carry ids exactly to 2^53).
    Q_PROPERTY(double postId READ postIdNumber WRITE setPostId NOTIFY inputsChanged)
    /// The page's latest load of the comments; a new one sends the list back to waiting.
    Q_PROPERTY(CommentsLoad *commentsFuture READ commentsFuture WRITE setCommentsFuture NOTIFY loadChanged)
    Q_PROPERTY(SiteApi *api READ api WRITE setApi NOTIFY inputsChanged)
    Q_PROPERTY(CommentThreadModel *threads READ threads CONSTANT)
    Q_PROPERTY(LoadState::Value listState READ listState NOTIFY loadChanged)
    /// The failure's printed form when the load failed.
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadChanged)
    /// The failed load's failure (none without a load), for its sign-in action.
    Q_PROPERTY(LoadFailure *loadFailure READ loadFailure NOTIFY loadChanged)
    /// The comments of the latest result (replies without their parent included); it keeps the last
    /// result's figure while a reload is pending, and is 0 after a failure.
    Q_PROPERTY(int commentCount READ commentCount NOTIFY loadChanged)
    /// The site has comments not read yet ("Voir plus de commentaires").
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY moreChanged)
    /// Further comments are being read.
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY moreChanged)
    /// Whether the jar holds a WordPress login: read when the panel is made, at each submission and
    /// after each post.
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    Q_PROPERTY(QString guestName READ guestName WRITE setGuestName NOTIFY fieldsChanged)
    Q_PROPERTY(QString guestEmail READ guestEmail WRITE setGuestEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString commentText READ commentText WRITE setCommentText NOTIFY fieldsChanged)
    Q_PROPERTY(double replyToId READ replyToIdNumber NOTIFY replyChanged)
    Q_PROPERTY(QString replyToName READ replyToName NOTIFY replyChanged)
    /// In reply mode exactly when a comment's author is named.
    Q_PROPERTY(bool replying READ replying NOTIFY replyChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
public:
    explicit DiscuzCommentsPanelState(QObject *parent = nullptr);

    qint64 postId() const { return m_postId; }
    double postIdNumber() const { return double(m_postId); }
    void setPostId(double postId);
    CommentsLoad *commentsFuture() const { return m_load; }
    void setCommentsFuture(CommentsLoad *load);
    SiteApi *api() const { return m_api; }
    void setApi(SiteApi *api);
    CommentThreadModel *threads() const { return m_threads; }
    LoadState::Value listState() const;
    QString loadError() const;
    LoadFailure *loadFailure() const;
    int commentCount() const { return m_count; }
    bool hasMore() const { return m_load && m_load->hasMore(); }
    bool loadingMore() const { return m_load && m_load->loadingMore(); }
    bool signedIn() const { return m_signedIn; }
    QString guestName() const { return m_guestName; }
    void setGuestName(const QString &name);
    QString guestEmail() const { return m_guestEmail; }
    void setGuestEmail(const QString &email);
    QString commentText() const { return m_commentText; }
    void setCommentText(const QString &text);
    qint64 replyToId() const { return m_replyToId; }
    double replyToIdNumber() const { return double(m_replyToId); }
    QString replyToName() const { return m_replyToName; }
    bool replying() const { return !m_replyToName.isEmpty(); }
    bool submitting() const { return m_submitting; }

    /// A tile's "Répondre": answers that comment (its id and author name together).
    Q_INVOKABLE void setReply(double commentId, const QString &authorName);
    /// "Voir plus de commentaires", or the page scrolled to its end: the next comments.
    Q_INVOKABLE void loadMore();
    /// The reply banner's close button.
    Q_INVOKABLE void clearReply();
    /// The composer's button.
    Q_INVOKABLE void submit();
    /// The same, completing when the post has ended (tests).
    QCoro::Task<> submitFlow();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void inputsChanged();
    void loadChanged();
    void moreChanged();
    void signedInChanged();
    void fieldsChanged();
    void replyChanged();
    void submittingChanged();
    /// A comment was accepted: the page loads the comments again.
    void posted();

private:
    void followLoad();
    void followComments();
    void readSession();
    void setSubmitting(bool submitting);

    qint64 m_postId = 0;
    QPointer<CommentsLoad> m_load;
    QPointer<SiteApi> m_api;
    SiteApi *m_ownApi = nullptr;
    CommentThreadModel *m_threads = nullptr;
    int m_count = 0;
    bool m_signedIn = false;
    QString m_guestName;
    QString m_guestEmail;
    QString m_commentText;
    qint64 m_replyToId = 0;
    QString m_replyToName;
    bool m_submitting = false;
};
