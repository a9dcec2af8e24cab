/*
 * Holds the last load failure for a view and repeats the load after sign-in. Both set() overloads
 * and clear() end in apply(), which emits changed only on a real difference; onMemberChanged()
 * later reads the stored sign-in flag.
 */
#include "widgets/load_failure.h"

#include "services/member_session.h"
#include "utils/app_error.h"
#include "widgets/app_pages.h"

LoadFailure::LoadFailure(std::function<void()> retry, QObject *parent)
    : QObject(parent), m_retry(std::move(retry)) {
    connect(&MemberSession::instance(), &MemberSession::memberChanged, this, &LoadFailure::onMemberChanged);
}

void LoadFailure::set(const std::exception &error) {
    // The cast gives null for other exception types, which therefore never ask for a sign-in.
    const auto *refusal = dynamic_cast<const AppError *>(&error);
    apply(true, errorDisplay(error), refusal && refusal->kind() == AppError::Kind::SignInRequired);
}

void LoadFailure::set(const std::exception_ptr &error) {
    try {
        // Rethrowing is how the stored exception's type is recovered; the pointer must not be
        // null.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        set(e);
    } catch (...) {
        apply(true, errorDisplay(error), false);
    }
}

void LoadFailure::clear() {
    apply(false, QString(), false);
}

void LoadFailure::apply(bool failed, const QString &text, bool signInRequired) {
    if (failed == m_failed && text == m_text && signInRequired == m_signInRequired)
        return;
    m_failed = failed;
    m_text = text;
    m_signInRequired = signInRequired;
    emit changed();
}

void LoadFailure::signIn() {
    AppPages::account();
}

// The flag is not reset here: it stays until the owner calls clear() or set().
void LoadFailure::onMemberChanged() {
    // The member the list waited for: it is loaded again at once, under the account page.
    if (m_signInRequired && MemberSession::instance().signedIn() && m_retry)
        m_retry();
}
