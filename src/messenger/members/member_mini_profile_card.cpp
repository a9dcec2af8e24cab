/*
 * Shows a member's mini-profile and acts on the button pressed in it. showMemberMiniProfile()
 * opens the dialog, waits for its answer map and navigates by the action found there.
 * MemberMiniProfileCard holds the displayed state: open() fills it from the caller's values
 * through setUp(), then refine() fetches the public profile and apply() merges it. Presence goes
 * through the shared MemberFacts store, which the card writes to and also reads before its own
 * value.
 */
#include "messenger/members/member_mini_profile_card.h"

#include "models/member_presence.h"
#include "services/member_facts.h"
#include "services/wp_api_service.h"
#include "utils/content_rules.h"
#include "widgets/app_navigator.h"
#include "widgets/app_pages.h"
#include "widgets/dialog_requests.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// Free functions have no class to supply a translation context, so it is named here.
QString tr(const char *text) {
    return QCoreApplication::translate("MemberMiniProfile", text);
}

QString shownName(const QString &name) {
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? tr("Membre") : trimmed;
}

/// What the card takes from a public-profile reply; "" (or false) for what the reply lacks.
struct ProfileFacts {
    qint64 id = 0;             ///< the profile's id, 0 for none
    QString name;              ///< `name`, else `display_name`, trimmed
    QString login;             ///< trimmed
    QString avatarUrl;         ///< remapped
    QString bannerUrl;         ///< remapped
    QString status;            ///< as sent
    QString about;             ///< trimmed
    bool relationSelf = false; ///< the profile's relation says it is one's own (exactly true)
    bool replySelf = false;    ///< the reply says so at its top (exactly true)
};

// The one place that reads the reply: the rules of apply() deal in values.
ProfileFacts factsOf(const PublicProfileRecord &reply) {
    ProfileFacts facts;
    facts.id = reply.profileId();
    facts.name = reply.name.trimmed();
    // Tested after trimming, so a name made of blanks also gives way to the display name.
    if (facts.name.isEmpty())
        facts.name = reply.displayName.trimmed();
    facts.login = reply.username.trimmed();
    facts.avatarUrl = reply.avatarUrl;
    facts.bannerUrl = reply.bannerUrl;
    facts.status = reply.status;
    facts.about = reply.about.trimmed();
    facts.relationSelf = reply.relation.isSelf;
    facts.replySelf = reply.selfAtTop;
    return facts;
}

} // namespace

QCoro::Task<> showMemberMiniProfile(QObject *context, qint64 userId, QString displayName, QString avatarUrl,
                                    QString status, QString username, QString role) {
    if (userId <= 0)
        co_return;
    QVariantMap properties;
    properties.insert(QStringLiteral("userId"), userId);
    properties.insert(QStringLiteral("displayName"), displayName);
    properties.insert(QStringLiteral("avatarUrl"), avatarUrl);
    properties.insert(QStringLiteral("status"), status);
    properties.insert(QStringLiteral("username"), username);
    properties.insert(QStringLiteral("role"), role);
    const QUrl dialog =
        AppNavigator::page(QStringLiteral("Messenger"), QStringLiteral("MemberMiniProfileDialog"));
    const QVariant value = co_await DialogRequests::instance().exec(dialog, properties, context);
    // A value that is not a map converts to an empty one; the id then reads 0 and no page opens.
    const QVariantMap answer = value.toMap();
    const QString action = answer.value(QStringLiteral("action")).toString();
    const qint64 id = answer.value(QStringLiteral("userId")).toLongLong();
    if (id <= 0)
        co_return;
    if (action == QLatin1String("message")) {
        // The conversation learns whether the member is online from its own first load.
        AppPages::conversation(id, answer.value(QStringLiteral("name")).toString(),
                               answer.value(QStringLiteral("avatarUrl")).toString());
    } else if (action == QLatin1String("profile")) {
        const QString login = answer.value(QStringLiteral("login")).toString();
        // An empty login is passed on as no login at all, not as an empty text.
        const std::optional<QString> name = login.isEmpty() ? std::nullopt : std::optional<QString>(login);
        AppPages::publicProfile(id, name);
    }
}

// ---- the card -------------------------------------------------------------------------------------

QString MemberMiniProfileCard::initial() const {
    // A name that yields no initial still needs something to draw, hence the "?".
    const QString initial = ContentRules::initialOf(m_name);
    return initial.isEmpty() ? QStringLiteral("?") : initial;
}

MemberMiniProfileCard::MemberMiniProfileCard(QObject *parent) : QObject(parent) {
    MemberFacts &facts = MemberFacts::instance();
    // The signal concerns any member, so other ids are filtered out. The status getters read the
    // store afresh, which makes changed() enough to update them.
    connect(&facts, &MemberFacts::presenceChanged, this, [this](qint64 memberId) {
        if (memberId == m_userId)
            emit changed();
    });
    // With the store emptied, status() falls back to m_status, so the displayed status may change.
    connect(&facts, &MemberFacts::cleared, this, &MemberMiniProfileCard::changed);
}

QString MemberMiniProfileCard::status() const {
    // Read at each call and not copied, so presence learnt elsewhere shows here too.
    return MemberFacts::instance().presence(m_userId).value_or(m_status);
}

QString MemberMiniProfileCard::statusLabel() const {
    return MemberPresence::label(status());
}

QString MemberMiniProfileCard::statusColor() const {
    return MemberPresence::color(status());
}

QString MemberMiniProfileCard::roleBadge() const {
    // The comparison is case-sensitive: "owner" gets a badge, "Owner" does not. Blanks around the
    // role were removed by setUp().
    if (m_role == QLatin1String("owner"))
        return tr("Propriétaire");
    if (m_role == QLatin1String("admin"))
        return tr("Admin");
    return QString();
}

void MemberMiniProfileCard::open(qint64 userId, const QString &displayName, const QString &avatarUrl,
                                 const QString &status, const QString &username, const QString &role) {
    // Must precede refine(), which reads the id and login set here and does nothing for an id of
    // 0.
    setUp(userId, displayName, avatarUrl, status, username, role);
    refine();
}

void MemberMiniProfileCard::setUp(qint64 userId, const QString &displayName, const QString &avatarUrl,
                                  const QString &status, const QString &username, const QString &role) {
    m_userId = userId;
    m_name = shownName(displayName);
    m_login = username.trimmed();
    m_avatarUrl = WpApiService::remapMediaUrl(avatarUrl);
    // The caller has no banner, about text or self flag to give, so these start empty until a
    // reply supplies them.
    m_bannerUrl.clear();
    m_status = MemberPresence::normalize(status);
    m_role = role.trimmed();
    m_about.clear();
    m_self = false;
    emit changed();
}

QCoro::Task<> MemberMiniProfileCard::refine() {
    if (m_refinementStarted || m_userId <= 0)
        co_return;
    // Set before the wait, so a second call returns even while the first is pending. A failed
    // fetch counts too and is not repeated.
    m_refinementStarted = true;
    // The card may be destroyed while the request runs. The guard then reads null and the reply is
    // dropped; the id and login are copied to locals for the same reason.
    QPointer<MemberMiniProfileCard> self(this);
    const WpApiService api;
    const qint64 userId = m_userId;
    const QString username = m_login;
    try {
        const PublicProfileRecord reply = co_await api.fetchPublicProfile(userId, username);
        if (self)
            self->apply(reply);
    } catch (...) {
        // The card keeps what the caller gave.
    }
}

void MemberMiniProfileCard::apply(const PublicProfileRecord &reply) {
    const ProfileFacts facts = factsOf(reply);
    // An id of 0 passes, as it names no other member. With 42 asked for, a reply for 57 is
    // ignored, while one for 42 or 0 is merged.
    if (facts.id > 0 && facts.id != m_userId)
        return;
    // What the reply lacks keeps what the caller gave; a reply without a profile lacks it all.
    if (!facts.name.isEmpty())
        m_name = facts.name;
    if (!facts.login.isEmpty())
        m_login = facts.login;
    if (!facts.avatarUrl.isEmpty())
        m_avatarUrl = facts.avatarUrl;
    if (!facts.bannerUrl.isEmpty())
        m_bannerUrl = facts.bannerUrl;
    if (!facts.status.isEmpty()) {
        m_status = MemberPresence::normalize(facts.status);
        // status() prefers the store, so an older entry there would hide the new m_status unless
        // it is updated as well.
        MemberFacts::instance().notePresence(m_userId, m_status);
    }
    // Unlike the fields above, this one is overwritten even by an empty text: the caller gave none
    // that could be lost.
    m_about = facts.about;
    // The site's word that this is the member's own profile counts only for the profile asked for.
    if (facts.relationSelf)
        m_self = facts.id == m_userId;
    // This flag can only turn m_self on. For member 42, a reply with id 0 does not, whichever flag
    // it carries.
    if (facts.replySelf && facts.id == m_userId)
        m_self = true;
    // Comes after the whole merge, so bindings reread the finished state, the self flag included.
    emit changed();
}

// The keys are those showMemberMiniProfile() reads. The values are the merged ones, so the page
// opened next gets the refined name, avatar and login.
QVariantMap MemberMiniProfileCard::answer(const QString &action) const {
    return {{QStringLiteral("action"), action},
            {QStringLiteral("userId"), m_userId},
            {QStringLiteral("name"), m_name},
            {QStringLiteral("avatarUrl"), m_avatarUrl},
            {QStringLiteral("login"), m_login}};
}
