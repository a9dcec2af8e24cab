#include "account/edit_profile_form_state.h"

#include "services/transient_notifications.h"
#include "services/wp_api_service.h"
#include "utils/settled_call.h"

#include <QPointer>

namespace {

const QString kPublic = QStringLiteral("public");
const QString kPrivate = QStringLiteral("private");

} // namespace

EditProfileFormState::EditProfileFormState(QObject *parent) : QObject(parent) {}

const QList<std::pair<QString, QString>> &EditProfileFormState::consoles() {
    static const QList<std::pair<QString, QString>> rows{
        {QStringLiteral("ps5"), QStringLiteral("PlayStation 5")},
        {QStringLiteral("ps4"), QStringLiteral("PlayStation 4")},
        {QStringLiteral("xbox_series"), QStringLiteral("Xbox Series X|S")},
        {QStringLiteral("xbox_one"), QStringLiteral("Xbox One")},
        {QStringLiteral("switch"), QStringLiteral("Nintendo Switch")},
        {QStringLiteral("switch_2"), QStringLiteral("Nintendo Switch 2")},
        {QStringLiteral("pc"), QStringLiteral("PC")},
        {QStringLiteral("steam_deck"), QStringLiteral("Steam Deck")},
    };
    return rows;
}

void EditProfileFormState::setProfileVisibility(const QString &value) {
    const QString chosen = value.isEmpty() ? kPrivate : value;
    if (chosen == m_visibility)
        return;
    m_visibility = chosen;
    emit formChanged();
}

QVariantList EditProfileFormState::visibilityOptions() const {
    QVariantList options{
        QVariantMap{{QStringLiteral("value"), kPublic}, {QStringLiteral("label"), tr("Profil public")}},
        QVariantMap{{QStringLiteral("value"), kPrivate}, {QStringLiteral("label"), tr("Profil privé")}},
    };
    // A value the site knows and the form does not: shown as it is, sent back unless the member picks.
    if (!m_storedVisibility.isEmpty() && m_storedVisibility != kPublic && m_storedVisibility != kPrivate)
        options.append(QVariantMap{{QStringLiteral("value"), m_storedVisibility},
                                   {QStringLiteral("label"), m_storedVisibility}});
    return options;
}

int EditProfileFormState::visibilityIndex() const {
    const QVariantList options = visibilityOptions();
    for (int i = 0; i < options.size(); ++i) {
        if (options.at(i).toMap().value(QStringLiteral("value")).toString() == m_visibility)
            return i;
    }
    return -1;
}

void EditProfileFormState::setShowSocials(bool on) {
    if (on == m_showSocials)
        return;
    m_showSocials = on;
    emit formChanged();
}

void EditProfileFormState::setProfileIndexing(bool on) {
    if (on == m_profileIndexing)
        return;
    m_profileIndexing = on;
    emit formChanged();
}

void EditProfileFormState::setCommunityMentions(bool on) {
    if (on == m_communityMentions)
        return;
    m_communityMentions = on;
    emit formChanged();
}

QVariantList EditProfileFormState::consoleRows() const {
    QVariantList rows;
    for (const auto &[key, label] : consoles())
        rows.append(QVariantMap{{QStringLiteral("key"), key},
                                {QStringLiteral("label"), label},
                                {QStringLiteral("checked"), m_consoles.contains(key)}});
    return rows;
}

void EditProfileFormState::setText(const QString &field, const QString &value) {
    m_texts.insert(field, value);
}

void EditProfileFormState::setConsole(const QString &key, bool owned) {
    if (owned == m_consoles.contains(key))
        return;
    if (owned)
        m_consoles.append(key);
    else
        m_consoles.removeAll(key);
    emit formChanged();
}

void EditProfileFormState::setStatus(LoadState::Value status, const QString &error) {
    if (status == m_status && error == m_loadError)
        return;
    const bool couldSave = canSave();
    m_status = status;
    m_loadError = error;
    emit statusChanged();
    if (couldSave != canSave())
        emit savingChanged();
}

void EditProfileFormState::setSaving(bool saving) {
    if (saving == m_saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

void EditProfileFormState::fill(const MemberProfileRecord &profile) {
    m_texts = QVariantMap{
        {QStringLiteral("display_name"), profile.name()},
        {QStringLiteral("email"), profile.email()},
        {QStringLiteral("about_description"), profile.aboutDescription()},
        {QStringLiteral("social_x"), profile.social(QStringLiteral("x"))},
        {QStringLiteral("social_instagram"), profile.social(QStringLiteral("instagram"))},
        {QStringLiteral("social_youtube"), profile.social(QStringLiteral("youtube"))},
        {QStringLiteral("social_twitch"), profile.social(QStringLiteral("twitch"))},
        {QStringLiteral("gaming_psn"), profile.gamingHandle(QStringLiteral("psn"))},
        {QStringLiteral("gaming_xbox"), profile.gamingHandle(QStringLiteral("xbox"))},
        {QStringLiteral("gaming_steam"), profile.gamingHandle(QStringLiteral("steam"))},
    };
    m_consoles.clear();
    for (const QString &key : profile.ownedConsoles()) {
        if (!m_consoles.contains(key))
            m_consoles.append(key);
    }
    m_storedVisibility = profile.profileVisibility();
    m_visibility = m_storedVisibility;
    m_showSocials = profile.privacyShowSocials();
    m_profileIndexing = profile.privacyProfileIndexing();
    m_communityMentions = profile.privacyCommunityMentions();
    emit formLoaded();
    emit formChanged();
}

MemberProfileUpdate EditProfileFormState::update() const {
    const auto text = [this](const char *field) { return m_texts.value(QLatin1String(field)).toString(); };
    MemberProfileUpdate update;
    update.displayName = text("display_name");
    update.email = text("email");
    update.aboutDescription = text("about_description");
    update.profileVisibility = m_visibility;
    update.socialX = text("social_x");
    update.socialInstagram = text("social_instagram");
    update.socialYoutube = text("social_youtube");
    update.socialTwitch = text("social_twitch");
    update.gamingPsn = text("gaming_psn");
    update.gamingXbox = text("gaming_xbox");
    update.gamingSteam = text("gaming_steam");
    update.privacyShowSocials = m_showSocials;
    update.privacyProfileIndexing = m_profileIndexing;
    update.privacyCommunityMentions = m_communityMentions;
    update.ownedConsoles = m_consoles;
    return update;
}

void EditProfileFormState::load() {
    runLoad();
}

QCoro::Task<> EditProfileFormState::runLoad() {
    if (m_saving)
        co_return;
    QPointer<EditProfileFormState> self(this);
    const quint64 generation = ++m_loadGeneration;
    setStatus(LoadState::Loading);
    const WpApiService api;
    QCoro::Task<MemberProfileRecord> fetch = api.fetchMemberProfile();
    const Settled<MemberProfileRecord> profile = co_await settle(std::move(fetch));
    if (!self || generation != m_loadGeneration)
        co_return;
    if (profile.failure) {
        setStatus(LoadState::Failed, *profile.failure);
        co_return;
    }
    fill(profile.value);
    setStatus(LoadState::Ready);
}

void EditProfileFormState::save() {
    runSave();
}

QCoro::Task<> EditProfileFormState::runSave() {
    if (!canSave())
        co_return;
    QPointer<EditProfileFormState> self(this);
    setSaving(true);
    const FormFields fields = update().toFormFields();
    const WpApiService api;
    QCoro::Task<MemberProfileRecord> update = api.updateMemberProfile(fields);
    const Settled<MemberProfileRecord> saving = co_await settle(std::move(update));
    if (!self)
        co_return; // the page has closed: nothing to show
    setSaving(false);
    if (saving.failure) {
        TransientNotifications::instance().show(tr("Erreur: ") + *saving.failure);
        co_return;
    }
    TransientNotifications::instance().show(tr("Profil mis à jour."));
    emit saved();
}
