/*
 * Turns a server's member list into the rows QML shows and carries out what a manager does to a
 * member. A reply goes to setMembers, which notes each presence in MemberFacts; a changed list is
 * then laid out by MembersPanelRules and handed to the model. Taps come back through the model's
 * signals and open the mini-profile or the action sheet. Loads and actions draw their numbers from
 * one counter, which shows whether a list was asked for before an action that has been applied. A
 * coroutine that uses the state after a wait first tests a QPointer to it.
 */
#include "messenger/members/messenger_members_panel_state.h"

#include "messenger/members/member_mini_profile_card.h"
#include "services/app_activity.h"
#include "services/member_facts.h"
#include "services/transient_notifications.h"
#include "utils/content_rules.h"
#include "utils/json_utils.h"
#include "utils/settled_call.h"
#include "widgets/app_navigator.h"
#include "widgets/app_pages.h"
#include "widgets/dialog_requests.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// Read once, in the constructor of a state: a change here leaves timers already set up as they
// are.
std::chrono::milliseconds g_refreshPeriod = MessengerMembersPanelState::kRefreshPeriod;

// The rules are free functions, without the tr that a QObject class brings, so the translation
// context is named by hand.
QString tr(const char *text) {
    return QCoreApplication::translate("MessengerMembersPanel", text);
}

void notify(const QString &text) {
    TransientNotifications::instance().show(text);
}

QUrl dialogFile(const QString &name) {
    return AppNavigator::page(QStringLiteral("Messenger"), name);
}

// Compared exactly with the roles in replies, and sent back by setRole: "Admin" would count as no
// known role.
const QString kOwner = QStringLiteral("owner");
const QString kAdmin = QStringLiteral("admin");
const QString kMember = QStringLiteral("member");

} // namespace

// ---- rules ----------------------------------------------------------------------------------------

bool MembersPanelRules::canManage(const QString &myRole) {
    return myRole == kOwner || myRole == kAdmin;
}

bool MembersPanelRules::canActOn(const QString &myRole, const MessengerMember &member) {
    // Has to come first: a "member" facing another member would pass both tests below and be
    // allowed to act.
    if (!canManage(myRole))
        return false;
    // Holds for an owner as well, so the owner's own row offers no action.
    if (member.role == kOwner)
        return false;
    // Only owners and admins get this far, facing someone who is not an owner. Owner on admin
    // gives true, admin on member true, admin on admin false.
    return !(myRole == kAdmin && member.role == kAdmin);
}

QString MembersPanelRules::roleLabel(const QString &role) {
    if (role == kOwner)
        return tr("Propriétaire");
    if (role == kAdmin)
        return tr("Administrateur");
    return tr("Membre");
}

QStringList MembersPanelRules::menuEntries(const QString &myRole, const MessengerMember &member) {
    // These words travel through the sheet and come back as its answer, where runMenuAction
    // compares them: a new entry needs its branch there.
    QStringList entries{QStringLiteral("profile")};
    if (myRole == kOwner && member.role == kMember)
        entries.append(QStringLiteral("promote"));
    if (myRole == kOwner && member.role == kAdmin)
        entries.append(QStringLiteral("demote"));
    // Added without a test of rights, as showMemberMenuAndWait asks canActOn before it builds the
    // sheet. An owner gets profile, promote, kick for a member; an admin gets profile, kick.
    entries.append(QStringLiteral("kick"));
    return entries;
}

// Goes through the whole list once for each section. One owner, no admin and two members give six
// rows: the owners' header, the owner, a gap, the members' header and the two members.
QList<MembersPanelRow> MembersPanelRules::rows(const QList<MessengerMember> &members, const QString &myRole) {
    QList<MembersPanelRow> rows;
    rows.reserve(members.size() + 8); // the members, three headers and two gaps
    const auto section = [&](const QString &role, const QString &title, bool always) {
        QList<MembersPanelRow> entries;
        entries.reserve(members.size());
        for (const MessengerMember &member : members) {
            if (member.role != role)
                continue;
            MembersPanelRow row;
            row.kind = MembersPanelRow::Kind::Member;
            // The role is left out of the key, so a promoted member keeps it when the row moves
            // under another header.
            row.key = QStringLiteral("member-%1").arg(member.userId);
            row.label = member.shownName();
            row.member = member;
            row.actionable = canActOn(myRole, member);
            entries.append(row);
        }
        // Without members the last section still gets its header, with a count of 0.
        if (entries.isEmpty() && !always)
            return;
        MembersPanelRow header;
        header.kind = MembersPanelRow::Kind::Header;
        header.key = QStringLiteral("header-") + role;
        // The count is the section's own, not the panel's: two admins give "ADMINISTRATEURS — 2".
        // It stays out of the key, so a header whose count changes is still the same row.
        header.label = QStringLiteral("%1 — %2").arg(title).arg(entries.size()).toUpper();
        rows.append(header);
        rows.append(entries);
        // The flag is set only for the last section, which has nothing below it to be kept apart
        // from.
        if (!always) {
            MembersPanelRow gap;
            gap.kind = MembersPanelRow::Kind::Gap;
            gap.key = QStringLiteral("gap-") + role;
            rows.append(gap);
        }
    };
    section(kOwner, tr("Propriétaire"), false);
    section(kAdmin, tr("Administrateurs"), false);
    section(kMember, tr("Membres"), true);
    return rows;
}

QString MembersPanelRules::kickName(const MessengerMember &member) {
    // A blank name reads as none: the question would otherwise name nobody.
    return member.displayName.isEmpty() ? tr("ce membre") : member.displayName;
}

// ---- model ----------------------------------------------------------------------------------------

QVariant MembersPanelListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const MembersPanelRow &row = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        switch (row.kind) {
        case MembersPanelRow::Kind::Header:
            return QStringLiteral("header");
        case MembersPanelRow::Kind::Gap:
            return QStringLiteral("gap");
        case MembersPanelRow::Kind::Member:
            return QStringLiteral("member");
        }
        return {};
    case LabelRole:
        return row.label;
    case InitialRole: {
        const QString initial = ContentRules::initialOf(row.label);
        return initial.isEmpty() ? QStringLiteral("?") : initial;
    }
    case AvatarUrlRole:
        return row.member.avatarUrl;
    case PresenceRole:
        // The state held by MemberFacts wins; the one that came with the list only fills in where
        // none is known.
        return MemberFacts::instance().presence(row.member.userId).value_or(row.member.presence);
    case OwnerRole:
        return row.kind == MembersPanelRow::Kind::Member && row.member.role == kOwner;
    case ActionableRole:
        return row.actionable;
    case UserIdRole:
        return row.member.userId;
    default:
        return {};
    }
}

// A role added to the enum stays out of reach of QML delegates by name until it is named here too.
QHash<int, QByteArray> MembersPanelListModel::roleNames() const {
    return {{KindRole, "kind"},
            {LabelRole, "label"},
            {InitialRole, "initial"},
            {AvatarUrlRole, "avatarUrl"},
            {PresenceRole, "presence"},
            {OwnerRole, "owner"},
            {ActionableRole, "actionable"},
            {UserIdRole, "userId"}};
}

MembersPanelListModel::MembersPanelListModel(QObject *parent) : KeyedListModel(parent) {
    MemberFacts &facts = MemberFacts::instance();
    connect(&facts, &MemberFacts::presenceChanged, this, &MembersPanelListModel::presenceChanged);
    // Any row may have shown a state that is now forgotten, so the whole range is reported. An
    // empty model is skipped, as its last row would be -1.
    connect(&facts, &MemberFacts::cleared, this, [this] {
        if (!m_rows.isEmpty())
            emit dataChanged(index(0), index(int(m_rows.size()) - 1), {PresenceRole});
    });
}

void MembersPanelListModel::presenceChanged(qint64 memberId) {
    // A lookup, not a scan: a refresh notes every member's state, and a scan each time made it
    // quadratic in the number of members.
    const auto range = m_rowsOfMember.equal_range(memberId);
    // A member listed twice has two rows, hence a range. An id without a row gives an empty range,
    // and nothing is emitted.
    for (auto it = range.first; it != range.second; ++it)
        emit dataChanged(index(*it), index(*it), {PresenceRole});
}

void MembersPanelListModel::setRows(const QList<MembersPanelRow> &rows) {
    applyRows(m_rows, rows, [](const MembersPanelRow &row) { return row.key; });
    // Rebuilt whole once the new rows are in place, because one inserted row shifts the position
    // of each row below it. Headers and gaps are left out: they carry a member that stands for
    // nobody.
    m_rowsOfMember.clear();
    m_rowsOfMember.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const MembersPanelRow &row = m_rows.at(i);
        if (row.kind == MembersPanelRow::Kind::Member)
            m_rowsOfMember.insert(row.member.userId, int(i));
    }
}

// ---- state ----------------------------------------------------------------------------------------

MessengerMembersPanelState::MessengerMembersPanelState(QObject *parent) : QObject(parent), m_rows(this) {
    // Only the period is set here; componentComplete starts the timer.
    m_refreshTimer.setInterval(g_refreshPeriod);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        // In the background a tick does nothing; nothing is caught up on the way back.
        if (AppActivity::instance().foreground())
            load(true);
    });
    connect(&m_rows, &MembersPanelListModel::activated, this, &MessengerMembersPanelState::openMember);
    connect(&m_rows, &MembersPanelListModel::menuRequested, this,
            &MessengerMembersPanelState::showMemberMenu);
}

MessengerMembersPanelState::~MessengerMembersPanelState() = default;

// QML calls this once the initial properties are set, so the first load leaves with the server id
// given there. Before that, setServerId starts no load and setMyRole only stores the role.
void MessengerMembersPanelState::componentComplete() {
    m_started = true;
    // Without a role from the opener, the initial "member" stays in force and grants no rights
    // until a reply tells another.
    if (!m_openerRole.isEmpty() && m_openerRole != m_myRole) {
        m_myRole = m_openerRole;
        refreshRows();
        emit myRoleChanged();
    }
    load();
    // The load above is not waited for, so the ticks begin whatever it brings: after a failed
    // first load, the next tick in the foreground tries again.
    m_refreshTimer.start();
}

void MessengerMembersPanelState::setServerId(qint64 serverId) {
    if (serverId == m_serverId)
        return;
    // Changed before the load, which copies it. From here on, loadAndWait drops the reply of a
    // load sent for the former server.
    m_serverId = serverId;
    emit serverIdChanged();
    if (m_started)
        load();
}

void MessengerMembersPanelState::setMyRole(const QString &role) {
    // Compared with the opener's last role, not with the one in force: if the opener said "admin"
    // and a reply has since said "member", writing "admin" again does not bring the old rights
    // back.
    if (role.isEmpty() || role == m_openerRole)
        return;
    m_openerRole = role;
    if (!m_started || role == m_myRole)
        return;
    m_myRole = role;
    // Rows first: a handler of myRoleChanged finds them already laid out for the new role.
    refreshRows();
    emit myRoleChanged();
}

QString MessengerMembersPanelState::countText() const {
    if (m_members.isEmpty() && m_status == LoadState::Loading)
        return QStringLiteral("…");
    return QString::number(m_members.size());
}

void MessengerMembersPanelState::setMembers(const QList<MessengerMember> &members) {
    // Both comparisons need the old list, so they come before m_members is replaced.
    const bool countChanged = members.size() != m_members.size();
    // A refresh that brings the list shown (the 45 s tick, mostly) lays out no rows anew.
    const bool same = members == m_members;
    // Before the rows: a changed state reaches the rows that show its member now, and rows made
    // afterwards read the new state. (After them, every row of a first list reported its presence
    // once more: thousands of changes for the view to go through in one turn.) Also for the same
    // list, as another reply may have told another state since.
    for (const MessengerMember &member : members)
        MemberFacts::instance().notePresence(member.userId, member.presence);
    m_members = members;
    if (!same) {
        refreshRows();
        emit membersChanged();
    }
    // countText notifies through stateChanged, not membersChanged. A silent refresh may leave the
    // status at Ready, where setStatus emits nothing, so a new number has to be reported here.
    if (countChanged)
        emit stateChanged();
}

void MessengerMembersPanelState::setStatus(LoadState::Value status, const QString &errorText) {
    // The text defaults to an empty one, so going to Loading or Ready also drops the last
    // failure's text.
    if (status == m_status && errorText == m_errorText)
        return;
    m_status = status;
    m_errorText = errorText;
    emit stateChanged();
}

void MessengerMembersPanelState::refreshRows() {
    m_rows.setRows(MembersPanelRules::rows(m_members, m_myRole));
}

// ---- loading --------------------------------------------------------------------------------------

void MessengerMembersPanelState::load(bool silent) {
    // The returned task is let go: a QCoro coroutine starts at once and runs on without its Task
    // object, possibly longer than the state itself.
    loadAndWait(silent);
}

QCoro::Task<> MessengerMembersPanelState::loadAndWait(bool silent) {
    QPointer<MessengerMembersPanelState> self(this);
    const quint64 sequence = ++m_sequence;
    // The server id and the api object are copied into the coroutine, so that the request does not
    // depend on a state that may change or go during the wait.
    const qint64 serverId = m_serverId;
    const WpApiService api = m_api;
    if (!silent)
        setStatus(LoadState::Loading);
    QCoro::Task<MessengerMembersReply> fetch = api.fetchMessengerServerMembers(serverId);
    const Settled<MessengerMembersReply> reply = co_await settle(std::move(fetch));
    // The opener moved to another server meanwhile: that server's own load decides.
    if (!self || serverId != self->m_serverId)
        co_return;
    // A silent failure, or a list that came too late, only ends a visible load's progress: an
    // error shown stays shown.
    const auto settledQuietly = [&] {
        if (self->m_status == LoadState::Loading)
            self->setStatus(LoadState::Ready);
    };
    if (reply.failure) {
        if (silent)
            settledQuietly();
        else
            self->setStatus(LoadState::Failed, *reply.failure);
        co_return;
    }
    // Asked for before a role change or an expulsion that has been applied since: this list may
    // still hold what that action changed. The next load brings the site's state.
    if (sequence < self->m_lastActionApplied) {
        settledQuietly();
        co_return;
    }
    // An empty role, or none, keeps the one in force.
    const QString &role = reply.value.myRole;
    const bool roleChanged = !role.isEmpty() && role != self->m_myRole;
    if (roleChanged)
        self->m_myRole = role;
    // A reply without a list counts as an empty one here and clears the panel, whereas
    // applyMembersFromResponse asks again.
    self->setMembers(reply.value.members.value_or(QList<MessengerMember>()));
    self->setStatus(LoadState::Ready);
    if (roleChanged)
        emit self->myRoleChanged();
}

// ---- actions --------------------------------------------------------------------------------------

void MessengerMembersPanelState::openMember(int row) {
    const QList<MembersPanelRow> &rows = m_rows.rows();
    // The number comes from the view, so it may name a header or a gap, or lie outside the rows.
    if (row < 0 || row >= rows.size() || rows.at(row).kind != MembersPanelRow::Kind::Member)
        return;
    const MessengerMember &member = rows.at(row).member;
    if (member.userId <= 0)
        return;
    // Presence is chosen as for PresenceRole, so the mini-profile opens with the state the row
    // shows.
    showMemberMiniProfile(this, member.userId, member.shownName(), member.avatarUrl,
                          MemberFacts::instance().presence(member.userId).value_or(member.presence),
                          member.username, member.role);
}

void MessengerMembersPanelState::showMemberMenu(int row) {
    const QList<MembersPanelRow> &rows = m_rows.rows();
    if (row < 0 || row >= rows.size() || rows.at(row).kind != MembersPanelRow::Kind::Member)
        return;
    // The coroutine takes the member by value: this reference points into the model's rows, which
    // a refresh may replace while the sheet is open.
    showMemberMenuAndWait(rows.at(row).member);
}

QCoro::Task<> MessengerMembersPanelState::showMemberMenuAndWait(MessengerMember member) {
    // Asked with the role in force now, not read from the row's actionable flag.
    if (!MembersPanelRules::canActOn(m_myRole, member))
        co_return;
    QPointer<MessengerMembersPanelState> self(this);
    QVariantMap properties;
    properties.insert(QStringLiteral("memberName"), member.shownName());
    properties.insert(QStringLiteral("roleLabel"), MembersPanelRules::roleLabel(member.role));
    properties.insert(QStringLiteral("entries"), MembersPanelRules::menuEntries(m_myRole, member));
    const QVariant answer = co_await DialogRequests::instance().exec(
        dialogFile(QStringLiteral("MemberActionSheet")), properties, this);
    if (!self || !answer.isValid())
        co_return;
    co_await self->runMenuAction(member, answer.toString());
}

QCoro::Task<> MessengerMembersPanelState::runMenuAction(MessengerMember member, QString action) {
    // An answer that matches none of these words does nothing. The id is tested here for the
    // profile only, as setRole and kick test it themselves.
    if (action == QLatin1String("profile")) {
        if (member.userId > 0)
            AppPages::publicProfile(member.userId);
    } else if (action == QLatin1String("promote")) {
        co_await setRole(member, kAdmin);
    } else if (action == QLatin1String("demote")) {
        co_await setRole(member, kMember);
    } else if (action == QLatin1String("kick")) {
        co_await kick(member);
    }
}

QCoro::Task<> MessengerMembersPanelState::setRole(MessengerMember member, QString role) {
    const qint64 userId = member.userId;
    if (userId <= 0)
        co_return;
    QPointer<MessengerMembersPanelState> self(this);
    const quint64 sequence = ++m_sequence;
    const WpApiService api = m_api;
    const qint64 serverId = m_serverId;
    QCoro::Task<MessengerMembersReply> update = api.updateMessengerMemberRole(serverId, userId, role);
    const Settled<MessengerMembersReply> reply = co_await settle(std::move(update));
    if (!self)
        co_return;
    // A failed action leaves m_lastActionApplied alone, so lists already on their way are still
    // taken.
    if (reply.failure) {
        notify(*reply.failure);
        co_return;
    }
    // Replies may come out of order. If action 7 is applied before action 5, the maximum keeps the
    // mark at 7; falling back to 5 would let load 6 through, though it was sent before action 7.
    self->m_lastActionApplied = std::max(self->m_lastActionApplied, sequence);
    self->applyMembersFromResponse(reply.value);
    notify(role == kAdmin ? tr("Promu administrateur.") : tr("Rétrogradé en membre."));
}

QCoro::Task<> MessengerMembersPanelState::kick(MessengerMember member) {
    const qint64 userId = member.userId;
    const QString name = MembersPanelRules::kickName(member);
    if (userId <= 0)
        co_return;
    QPointer<MessengerMembersPanelState> self(this);
    QVariantMap properties;
    properties.insert(QStringLiteral("heading"), tr("Expulser"));
    properties.insert(QStringLiteral("text"), tr("Expulser %1 du serveur ?").arg(name));
    properties.insert(QStringLiteral("confirmLabel"), tr("Expulser"));
    const QVariant answer = co_await DialogRequests::instance().exec(
        dialogFile(QStringLiteral("ConfirmDialog")), properties, this);
    // A dialog closed without an answer gives an invalid QVariant, which reads as false: only an
    // explicit yes goes on.
    if (!self || answer.toBool() != true)
        co_return;

    // Numbered after the confirmation, as refreshes go on while the dialog is open. Had the
    // expulsion taken 8 beforehand and a tick then left as 9, that list would pass the check and
    // could bring the member back.
    const quint64 sequence = ++self->m_sequence;
    const WpApiService api = self->m_api;
    const qint64 serverId = self->m_serverId;
    QCoro::Task<MessengerMembersReply> removal = api.removeMessengerMember(serverId, userId);
    const Settled<MessengerMembersReply> reply = co_await settle(std::move(removal));
    if (!self)
        co_return;
    if (reply.failure) {
        notify(*reply.failure);
        co_return;
    }
    self->m_lastActionApplied = std::max(self->m_lastActionApplied, sequence);
    self->applyMembersFromResponse(reply.value);
    notify(tr("%1 a été expulsé.").arg(name));
}

void MessengerMembersPanelState::applyMembersFromResponse(const MessengerMembersReply &reply) {
    // The reload draws a number above the mark the action has just set, so its list is not
    // dropped. Being silent, it shows no progress and no failure.
    if (reply.members)
        setMembers(*reply.members);
    else
        load(true);
}

void MessengerMembersPanelStateTesting::setRefreshPeriod(std::chrono::milliseconds period) {
    g_refreshPeriod = period;
}

// The period is shared by the whole process and outlasts the panel it was set for, so later panels
// keep it until this is called.
void MessengerMembersPanelStateTesting::resetRefreshPeriod() {
    g_refreshPeriod = MessengerMembersPanelState::kRefreshPeriod;
}
