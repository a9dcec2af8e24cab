/*
 * Follows one load of comments at a time, turns its results into the thread list and the count,
 * and posts the comment being written. The load's signals lead to followLoad or followComments,
 * which refill the thread model before announcing loadChanged, so listeners read the new state.
 * Posting checks the text, the session and the guest fields, then suspends until the site answers.
 * The panel can be destroyed during that wait, so the flow touches its members again only after a
 * QPointer shows it is still there.
 */
#include "news/comments/discuz_comments_panel_state.h"

#include "services/member_session.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service.h"
#include "utils/app_error.h"

#include <optional>

// m_ownApi is the fallback handle for a panel that was given none; submitFlow prefers m_api.
DiscuzCommentsPanelState::DiscuzCommentsPanelState(QObject *parent)
    : QObject(parent), m_ownApi(new SiteApi(this)), m_threads(new CommentThreadModel(this)) {
    readSession();
    // A session that ends (here or at the site) turns the member form back into the guest one.
    connect(&MemberSession::instance(), &MemberSession::memberChanged, this,
            &DiscuzCommentsPanelState::readSession);
}

void DiscuzCommentsPanelState::componentComplete() {
    readSession();
}

void DiscuzCommentsPanelState::setPostId(double postId) {
    const qint64 id = qint64(postId);
    if (id == m_postId)
        return;
    m_postId = id;
    emit inputsChanged();
}

void DiscuzCommentsPanelState::setApi(SiteApi *api) {
    if (api == m_api)
        return;
    m_api = api;
    emit inputsChanged();
}

// Cuts only this panel's connections to the former load and does not delete it. The new load may
// have ended before it was handed over, so followLoad is called directly instead of waiting for
// `finished`. With a null load the list state goes back to waiting, while the threads and the
// count stay as they are.
void DiscuzCommentsPanelState::setCommentsFuture(CommentsLoad *load) {
    if (load == m_load)
        return;
    if (m_load)
        disconnect(m_load, nullptr, this, nullptr);
    m_load = load;
    if (m_load) {
        connect(m_load, &CommentsLoad::finished, this, &DiscuzCommentsPanelState::followLoad);
        connect(m_load, &CommentsLoad::commentsAdded, this, &DiscuzCommentsPanelState::followComments);
        connect(m_load, &CommentsLoad::moreChanged, this, &DiscuzCommentsPanelState::moreChanged);
    }
    followLoad();
    emit moreChanged();
}

void DiscuzCommentsPanelState::followLoad() {
    if (m_load && m_load->status() != LoadState::Loading) {
        // A failure empties the list; a pending reload keeps the previous result's count.
        const bool loaded = m_load->status() == LoadState::Ready;
        m_threads->setComments(loaded ? m_load->comments() : QList<ArticleComment>());
        m_count = loaded ? m_load->count() : 0;
    }
    emit loadChanged();
}

void DiscuzCommentsPanelState::followComments() {
    // A further page: its comments join the threads by difference, a reply whose parent came only now
    // in its thread; the tiles already shown stay.
    m_threads->setComments(m_load->comments());
    // The count can exceed the comments held: when the site announces 250 and two pages of 100 are
    // read, this is 250.
    m_count = m_load->count();
    emit loadChanged();
}

void DiscuzCommentsPanelState::loadMore() {
    if (m_load)
        m_load->loadMore();
}

LoadState::Value DiscuzCommentsPanelState::listState() const {
    if (!m_load || m_load->status() == LoadState::Loading)
        return LoadState::Loading;
    if (m_load->status() == LoadState::Failed)
        return LoadState::Failed;
    // Empty is judged by the model's rows and not by m_count, which may be the site's own figure.
    return m_threads->rowCount() > 0 ? LoadState::Ready : LoadState::Empty;
}

QString DiscuzCommentsPanelState::loadError() const {
    return m_load && m_load->status() == LoadState::Failed ? m_load->error() : QString();
}

LoadFailure *DiscuzCommentsPanelState::loadFailure() const {
    return m_load ? m_load->failure() : nullptr;
}

// Emits only on a change, so it can be called at any moment without disturbing the form.
void DiscuzCommentsPanelState::readSession() {
    const bool signedIn = WpApiService::hasWpSession();
    if (signedIn == m_signedIn)
        return;
    m_signedIn = signedIn;
    emit signedInChanged();
}

void DiscuzCommentsPanelState::setGuestName(const QString &name) {
    if (name == m_guestName)
        return;
    m_guestName = name;
    emit fieldsChanged();
}

void DiscuzCommentsPanelState::setGuestEmail(const QString &email) {
    if (email == m_guestEmail)
        return;
    m_guestEmail = email;
    emit fieldsChanged();
}

void DiscuzCommentsPanelState::setCommentText(const QString &text) {
    if (text == m_commentText)
        return;
    m_commentText = text;
    emit fieldsChanged();
}

void DiscuzCommentsPanelState::setReply(double commentId, const QString &authorName) {
    m_replyToId = qint64(commentId);
    m_replyToName = authorName;
    emit replyChanged();
}

void DiscuzCommentsPanelState::clearReply() {
    m_replyToId = 0;
    m_replyToName.clear();
    emit replyChanged();
}

void DiscuzCommentsPanelState::setSubmitting(bool submitting) {
    if (submitting == m_submitting)
        return;
    m_submitting = submitting;
    emit submittingChanged();
}

// The returned task is dropped on purpose: a QCoro task starts at once and runs on without being
// awaited.
void DiscuzCommentsPanelState::submit() {
    submitFlow();
}

QCoro::Task<> DiscuzCommentsPanelState::submitFlow() {
    QPointer<DiscuzCommentsPanelState> self(this);
    if (m_submitting)
        co_return; // one post at a time; the button is disabled meanwhile
    const QString text = m_commentText.trimmed();
    if (text.isEmpty())
        co_return;
    readSession();
    const bool signedIn = m_signedIn;
    // Both tests trim, so a name made of spaces counts as missing, yet the fields are sent as
    // typed. The refusals up to here come before setSubmitting(true), so they have no flag to take
    // back.
    if (!signedIn && (m_guestName.trimmed().isEmpty() || m_guestEmail.trimmed().isEmpty())) {
        TransientNotifications::instance().show(QStringLiteral("Nom et e-mail requis pour commenter."));
        co_return;
    }
    setSubmitting(true);

    WpApiService::CommentSubmission comment;
    comment.postId = m_postId;
    comment.content = text;
    comment.parentId = m_replyToId;
    if (!signedIn) {
        comment.authorName = m_guestName;
        comment.authorEmail = m_guestEmail;
    }
    // A local of the coroutine, so it is still there when the await resumes, even if the panel and
    // its m_ownApi were deleted meanwhile.
    const WpApiService api = (m_api ? m_api.data() : m_ownApi)->service();
    // Set only in the catch block. Being optional, it still marks a failure when the error's text
    // is empty.
    std::optional<QString> failure;
    WpApiService::CommentOutcome outcome = WpApiService::CommentOutcome::Held;
    try {
        outcome = co_await api.submitComment(std::move(comment));
    } catch (const std::exception &error) {
        failure = errorDisplay(error);
    }
    if (!self)
        co_return; // the panel has gone: nothing to show, nobody to tell
    if (!failure) {
        // Only an accepted comment empties the composer; after a failure the text and the reply
        // target stay for another try.
        setCommentText(QString());
        clearReply();
        // The site's word on the comment decides: a member's comment may be held too.
        TransientNotifications::instance().show(
            outcome == WpApiService::CommentOutcome::Published
                ? QStringLiteral("Commentaire publié.")
                : QStringLiteral("Commentaire envoyé (en attente de modération)."));
        emit posted();
    } else {
        TransientNotifications::instance().show(QStringLiteral("Erreur commentaire: ") + *failure);
    }
    if (!self)
        co_return; // the page may drop the panel on `posted`
    readSession();
    setSubmitting(false);
}
