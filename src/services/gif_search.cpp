#include "services/gif_search.h"

#include "services/wp_api_service.h"
#include "utils/settled_call.h"

#include <QPointer>

void GifSearch::search(const QString &query) {
    run(query, ++m_latest);
}

QCoro::Task<> GifSearch::run(QString query, quint64 sequence) {
    QPointer<GifSearch> self(this);
    // In the frame: the call runs on the handle after this object may be gone.
    const WpApiService api;
    QCoro::Task<QList<GifSearchItem>> call = api.searchKlipyGifs(query);
    const Settled<QList<GifSearchItem>> answer = co_await settle(std::move(call));
    if (!self || sequence != m_latest)
        co_return;
    emit answered(answer.value, answer.failure.value_or(QString()));
}
