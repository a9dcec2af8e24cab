#include "account/login_screen_state.h"

#include "platform/url_launcher.h"
#include "services/member_session.h"
#include "services/site_reach.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service.h"
#include "utils/app_error.h"
#include "utils/json_utils.h"
#include "utils/settled_call.h"

#include <QPointer>

namespace {

void notify(const QString &text) {
    TransientNotifications::instance().show(text);
}

/// Starts a browser sign-in with the provider and opens its page; gives the attempt's `state`.
QCoro::Task<QString> openOauthPage(QString provider) {
    const WpApiService api;
    const QJsonObject reply = co_await api.startOauthLogin(provider);
    const QString state = Json::text(reply.value(QStringLiteral("state")));
    const QString authorizeUrl = Json::text(reply.value(QStringLiteral("authorize_url")));
    // Only an https page of the provider is handed to the browser.
    if (state.isEmpty() || authorizeUrl.isEmpty() || !WpApiService::isAcceptableAuthorizeUrl(authorizeUrl))
        throw AppError(LoginScreenState::tr("Réponse OAuth invalide."));
    if (!openExternalUrl(QUrl(authorizeUrl)))
        throw AppError(LoginScreenState::tr("Impossible d’ouvrir le navigateur."));
    co_return state;
}

} // namespace

LoginScreenState::LoginScreenState(QObject *parent) : QObject(parent) {}

void LoginScreenState::setUsername(const QString &value) {
    if (m_username == value)
        return;
    m_username = value;
    emit formChanged();
}

void LoginScreenState::setPassword(const QString &value) {
    if (m_password == value)
        return;
    m_password = value;
    emit formChanged();
}

void LoginScreenState::setRemember(bool value) {
    if (m_remember == value)
        return;
    m_remember = value;
    emit formChanged();
}

bool LoginScreenState::providerEnabled(const QString &provider) const {
    for (const QJsonObject &entry : m_providers) {
        if (Json::textOf(entry.value(QStringLiteral("id"))) == provider)
            return Json::isTrue(entry.value(QStringLiteral("enabled")));
    }
    return true;
}

void LoginScreenState::setBusy(bool &flag, bool value) {
    if (flag == value)
        return;
    flag = value;
    emit busyChanged();
    emit providersChanged();
}

bool LoginScreenState::validate() {
    // Blanks alone are no user name, but they are a password.
    m_usernameError = m_username.trimmed().isEmpty() ? tr("Champ requis") : QString();
    m_passwordError = m_password.isEmpty() ? tr("Champ requis") : QString();
    emit formChanged();
    return m_usernameError.isEmpty() && m_passwordError.isEmpty();
}

void LoginScreenState::loadOauthProviders() {
    loadProviders();
}

QCoro::Task<> LoginScreenState::loadProviders() {
    QPointer<LoginScreenState> self(this);
    const WpApiService api;
    QList<QJsonObject> providers = co_await api.fetchOauthProviders();
    if (!self)
        co_return;
    m_providers = std::move(providers);
    emit providersChanged();
}

QString LoginScreenState::signedInText(bool remember) {
    const QString problem = SiteReach::keyringProblem();
    if (!remember || problem.isEmpty())
        return tr("Connexion réussie.");
    return tr("Connexion réussie pour cette session seulement : elle ne sera pas mémorisée sur cet "
              "ordinateur, car %1.")
        .arg(problem);
}

void LoginScreenState::submit() {
    if (!canSubmit())
        return;
    runSubmit();
}

QCoro::Task<> LoginScreenState::runSubmit() {
    if (!validate())
        co_return;
    QPointer<LoginScreenState> self(this);
    setBusy(m_loading, true);
    QCoro::Task<bool> signIn = MemberSession::instance().signIn(m_username.trimmed(), m_password, m_remember);
    const Settled<bool> signedIn = co_await settle(std::move(signIn));
    if (!self)
        co_return;
    if (signedIn.failure) {
        notify(tr("Erreur: ") + *signedIn.failure);
    } else {
        notify(signedIn.value ? signedInText(m_remember) : tr("Échec de connexion."));
        if (signedIn.value)
            emit loginSucceeded();
    }
    if (self)
        setBusy(m_loading, false);
}

void LoginScreenState::oauthLogin(const QString &provider) {
    if (m_oauthLoading || m_loading)
        return;
    runOauthLogin(provider);
}

QCoro::Task<> LoginScreenState::runOauthLogin(QString provider) {
    QPointer<LoginScreenState> self(this);
    setBusy(m_oauthLoading, true);
    QCoro::Task<QString> open = openOauthPage(provider);
    const Settled<QString> state = co_await settle(std::move(open));
    if (!self)
        co_return;
    if (state.failure) {
        notify(*state.failure);
        setBusy(m_oauthLoading, false);
        co_return;
    }
    notify(tr("Finalisez la connexion dans le navigateur, l’app se connectera ensuite…"));
    QCoro::Task<bool> complete = MemberSession::instance().completeOauthSignIn(state.value);
    const Settled<bool> signedIn = co_await settle(std::move(complete));
    if (!self)
        co_return;
    if (signedIn.failure) {
        notify(*signedIn.failure);
    } else {
        // A browser sign-in is always kept on this computer when it can be.
        notify(signedIn.value ? signedInText(true) : tr("Échec de connexion."));
        if (signedIn.value)
            emit loginSucceeded();
    }
    setBusy(m_oauthLoading, false);
}
