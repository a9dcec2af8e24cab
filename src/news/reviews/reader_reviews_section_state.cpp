/*
 * Holds the reader-review section of a game page: it reads the readers' figures out of a JSON
 * object of extras, finds out whether someone is signed in, and keeps and sends the review form.
 * The figures are parsed from the extras on each call, so replacing the extras is enough to change
 * them. The session probe and the submission are coroutines that call the site through the client
 * chosen by service(). Both can outlive the section, so they check a guarded pointer after waiting
 * before they touch a member.
 */
#include "news/reviews/reader_reviews_section_state.h"

#include "models/review_rules.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service.h"
#include "utils/app_error.h"
#include "utils/json_utils.h"

#include <QJsonValue>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

// Accepts the id as a number or as text, and gives 0 when there is none: 12.9 is cut to 12, "42"
// gives 42, and "12abc" gives 0 because the whole text must parse.
qint64 parseGameTermId(const QJsonObject &extras) {
    const QJsonValue value = extras.value(QStringLiteral("game_term_id"));
    if (value.isUndefined())
        return 0;
    if (value.isDouble()) {
        // The range test must come before the cast: converting a double that does not fit in a
        // qint64 is undefined behaviour.
        const double number = std::trunc(value.toDouble());
        // Beyond a 64-bit integer: none.
        if (!std::isfinite(number) || std::abs(number) >= 9.0e18)
            return 0;
        return qint64(number);
    }
    bool ok = false;
    const qint64 id = Json::textOf(value).trimmed().toLongLong(&ok, 10);
    return ok ? id : 0;
}

namespace {
// Values of another type than the key's count as absent.
std::optional<double> number(const QJsonObject &extras, const char *key) {
    const QJsonValue value = extras.value(QLatin1String(key));
    // A number sent as a string, such as "7.5", is absent here, unlike in parseGameTermId.
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}
QString trimmedText(const QJsonObject &extras, const char *key) {
    const QJsonValue value = extras.value(QLatin1String(key));
    return value.isString() ? value.toString().trimmed() : QString();
}
} // namespace

ReaderReviewsSectionState::ReaderReviewsSectionState(QObject *parent)
    : QObject(parent), m_ownApi(new SiteApi(this)) {}

void ReaderReviewsSectionState::componentComplete() {
    if (m_probed)
        return;
    // Set before the probe starts, so a repeated call cannot launch a second one.
    m_probed = true;
    probeSession();
}

void ReaderReviewsSectionState::setExtras(const QJsonObject &extras) {
    if (extras == m_extras)
        return;
    m_extras = extras;
    emit extrasChanged();
}

void ReaderReviewsSectionState::setApi(SiteApi *api) {
    if (api == m_api)
        return;
    m_api = api;
    emit apiChanged();
}

const WpApiService &ReaderReviewsSectionState::service() const {
    // The section's own client serves until one is set, and again if that one is null.
    return (m_api ? m_api.data() : m_ownApi)->service();
}

int ReaderReviewsSectionState::readerCount() const {
    const double count = std::trunc(number(m_extras, "reader_reviews_count").value_or(0));
    // The clamp keeps the cast to int defined for huge counts; number() has already excluded NaN,
    // which a clamp would let through.
    return int(
        std::clamp(count, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

double ReaderReviewsSectionState::readerAverage() const {
    return number(m_extras, "reader_reviews_average").value_or(0);
}

QString ReaderReviewsSectionState::readersUrl() const {
    return trimmedText(m_extras, "readers_url");
}

QString ReaderReviewsSectionState::gameName() const {
    return trimmedText(m_extras, "game_name");
}

QString ReaderReviewsSectionState::summary() const {
    if (!hasReaderReviews())
        return QStringLiteral("Pas encore d'avis lecteurs enregistrés pour ce jeu sur le site.");
    // Qt's fixed-point form takes a tie to the larger value: 7.25 gives 7.3.
    return QStringLiteral("Moyenne %1/10 sur %2 avis.")
        .arg(QString::number(readerAverage(), 'f', 1))
        .arg(readerCount());
}

QCoro::Task<> ReaderReviewsSectionState::probeSession() {
    QPointer<ReaderReviewsSectionState> self(this);
    // Copied into the coroutine's frame, so the request does not depend on a client object that
    // may go away during the wait.
    const WpApiService api = service();
    bool signedIn = false;
    try {
        co_await api.fetchCurrentUser();
        signedIn = true;
    } catch (const std::exception &) {
        // A failed probe counts as signed out.
    }
    if (!self)
        co_return;
    m_session = signedIn ? SessionState::SignedIn : SessionState::SignedOut;
    emit sessionChanged();
}

void ReaderReviewsSectionState::setTitle(const QString &title) {
    if (title == m_title)
        return;
    m_title = title;
    emit formChanged();
}

void ReaderReviewsSectionState::setText(const QString &text) {
    if (text == m_text)
        return;
    m_text = text;
    emit formChanged();
}

void ReaderReviewsSectionState::setRating(double rating) {
    // Clamped before the comparison, so a value that clamps to the present rating emits nothing.
    const double clamped = ReviewRules::clampScore(rating);
    if (clamped == m_rating)
        return;
    m_rating = clamped;
    emit formChanged();
}

QString ReaderReviewsSectionState::ratingText() const {
    return QString::number(m_rating, 'f', 1);
}

void ReaderReviewsSectionState::setSubmitting(bool submitting) {
    if (submitting == m_submitting)
        return;
    m_submitting = submitting;
    emit submittingChanged();
}

void ReaderReviewsSectionState::submit() {
    submitFlow();
}

QCoro::Task<> ReaderReviewsSectionState::submitFlow() {
    QPointer<ReaderReviewsSectionState> self(this);
    if (m_submitting)
        co_return; // the button is disabled meanwhile
    const QString title = m_title.trimmed();
    const QString text = m_text.trimmed();
    if (title.isEmpty() || text.isEmpty()) {
        TransientNotifications::instance().show(QStringLiteral("Titre et texte sont requis."));
        co_return;
    }
    // Set after the checks, so a refused form never leaves the flag on, and before the wait, so a
    // second submission returns early.
    setSubmitting(true);
    WpApiService::ReaderReviewSubmission review;
    review.gameId = QString::number(gameId());
    review.title = title;
    review.content = text;
    // Title, text and rating are taken now; edits made during the request do not change what is
    // sent.
    review.rating = m_rating;
    const WpApiService api = service();
    std::optional<QJsonObject> reply;
    QString failure;
    try {
        reply = co_await api.submitUserReaderReview(std::move(review));
    } catch (const std::exception &error) {
        failure = errorDisplay(error);
    }
    if (!self)
        co_return; // the section has gone
    if (reply) {
        const QJsonValue message = reply->value(QStringLiteral("message"));
        // A missing or null message falls back to the fixed text.
        const bool hasMessage = !message.isUndefined() && !message.isNull();
        TransientNotifications::instance().show(hasMessage ? Json::textOf(message)
                                                           : QStringLiteral("Avis envoyé."));
        // The members are reset directly rather than through the setters, so the view gets one
        // formChanged for all three.
        m_title.clear();
        m_text.clear();
        m_rating = kDefaultRating;
        emit formChanged();
        // A handler may destroy this object, so no member is used after this until the pointer is
        // checked again.
        emit reviewSubmitted();
    } else {
        // The form keeps its contents after a failure, ready to be sent again.
        TransientNotifications::instance().show(failure);
    }
    if (!self)
        co_return; // the page replaces the section once the review went out
    setSubmitting(false);
}
