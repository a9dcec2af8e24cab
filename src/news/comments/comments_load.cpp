#include "news/comments/comments_load.h"

#include "services/wp_api_service.h"
#include "utils/app_error.h"

#include <QPointer>

CommentsLoad *CommentsLoad::start(const WpApiService &api, qint64 postId, QObject *parent,
                                  std::function<void()> reload) {
    auto *load = new CommentsLoad(parent, std::move(reload));
    load->run(api, postId);
    return load;
}

QCoro::Task<> CommentsLoad::run(WpApiService api, qint64 postId) {
    QPointer<CommentsLoad> self(this);
    WpApiService::CommentsPage page;
    QString error;
    std::exception_ptr failure;
    try {
        page = co_await api.fetchArticleComments(postId);
    } catch (const std::exception &e) {
        error = errorDisplay(e);
        failure = std::current_exception();
    }
    if (!self)
        co_return; // the page replaced or dropped this load
    if (error.isEmpty()) {
        m_comments = std::move(page.comments);
        m_total = page.total;
        m_status = LoadState::Ready;
    } else {
        m_failure->set(failure);
        m_error = error;
        m_status = LoadState::Failed;
    }
    emit finished();
}
