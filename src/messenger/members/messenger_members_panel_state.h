#pragma once

#include "models/keyed_list_model.h"
#include "models/messenger_member.h"
#include "services/wp_api_service.h"
#include "utils/json_utils.h"
#include "widgets/load_state.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QStringList>
#include <QTimer>
#include <chrono>

/// One row of the members panel: a role's section header, a member, or the gap after a section.
struct MembersPanelRow {
    enum class Kind { Header, Member, Gap };
    Kind kind = Kind::Member;
    QString key;   ///< "header-<role>", "gap-<role>" or "member-<user id>"
    QString label; ///< a header's text in capitals, or the member's name
    MessengerMember member;
    bool actionable = false; ///< the signed-in member may act on this member

    bool operator==(const MembersPanelRow &other) const = default;
};

/// The members panel's rules: who manages, who may act on whom, what the action sheet offers and how
/// the list is laid out by role.
namespace MembersPanelRules {
/// Owners and admins manage the server's members.
bool canManage(const QString &myRole);
/// Nobody acts on the owner, an admin acts on neither admins nor the owner; only managers act.
bool canActOn(const QString &myRole, const MessengerMember &member);
/// "Propriétaire", "Administrateur", or "Membre" for any other role.
QString roleLabel(const QString &role);
/// The action sheet's answers for a member, in order: "profile", "promote" (an owner on a member),
/// "demote" (an owner on an admin), "kick".
QStringList menuEntries(const QString &myRole, const MessengerMember &member);
/// The rows: owners, admins and members under their headers (owners and admins only when there are
/// some, each followed by a gap; members always), in the list's order. Other roles stand nowhere.
QList<MembersPanelRow> rows(const QList<MessengerMember> &members, const QString &myRole);
/// The kick's wording: the member's display name, or "ce membre" when it has none.
QString kickName(const MessengerMember &member);
} // namespace MembersPanelRules

/// The panel's rows, updated by difference.
class MembersPanelListModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by MessengerMembersPanelState")
public:
    enum Role {
        KindRole = Qt::UserRole + 1, ///< "header", "member" or "gap"
        LabelRole,
        InitialRole,
        AvatarUrlRole,
        PresenceRole,
        OwnerRole,
        ActionableRole,
        UserIdRole,
    };
    /// Presence is read from MemberFacts, so a row follows every reply that tells its member's state.
    explicit MembersPanelListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(const QList<MembersPanelRow> &rows);
    const QList<MembersPanelRow> &rows() const { return m_rows; }

    /// A tap on a member's row (delegates reach the panel through its model).
    Q_INVOKABLE void activate(int row) { emit activated(row); }
    /// A long press or a right click on a member's row.
    Q_INVOKABLE void openMenu(int row) { emit menuRequested(row); }

signals:
    void activated(int row);
    void menuRequested(int row);

private:
    void presenceChanged(qint64 memberId);

    QList<MembersPanelRow> m_rows;
    QMultiHash<qint64, int> m_rowsOfMember; ///< the rows of each member
};

/// The members panel's state: a server's members from the site (the latest load or action reply),
/// the member's role there, the visible load's progress and failure, the 45 s silent refresh (skipped
/// while the application is in the background), and the actions of owners and admins.
///
/// Loads are not serialised: the last reply decides, except that a load asked for before a role
/// change or an expulsion that has since been applied is dropped, so that an expelled member does not
/// come back until the next refresh. Everything ends quietly once the state is gone.
class MessengerMembersPanelState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    /// A JS number in QML: Qt 6.4's tools know no 64-bit property type.
    Q_PROPERTY(double serverId READ serverIdNumber WRITE setServerIdNumber NOTIFY serverIdChanged)
    /// The role all rights rest on. Written by the opener ("member" when it knows none); a reply's
    /// `my_role` replaces it, unless it is empty.
    Q_PROPERTY(QString myRole READ myRole WRITE setMyRole NOTIFY myRoleChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY myRoleChanged)
    Q_PROPERTY(MembersPanelListModel *rows READ rows CONSTANT)
    /// Every entry of the list, those of no known role included.
    Q_PROPERTY(int count READ count NOTIFY membersChanged)
    /// The header's count: "…" while a visible load runs with nothing listed, else the count.
    Q_PROPERTY(QString countText READ countText NOTIFY stateChanged)
    /// Loading while a visible load runs, Failed after a visible load failed (until the next load
    /// that succeeds or starts visibly), else Ready. The list stays shown whenever it holds members.
    Q_PROPERTY(LoadState::Value status READ status NOTIFY stateChanged)
    /// The failure text of the last visible load, in the Failed state; "" otherwise.
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
public:
    static constexpr std::chrono::milliseconds kRefreshPeriod{45000};

    explicit MessengerMembersPanelState(QObject *parent = nullptr);
    ~MessengerMembersPanelState() override;

    qint64 serverId() const { return m_serverId; }
    /// Once started, another server is loaded visibly (its list replaces the old one when it comes).
    void setServerId(qint64 serverId);
    double serverIdNumber() const { return double(m_serverId); }
    void setServerIdNumber(double serverId) { setServerId(Json::truncatedInt(serverId)); }
    QString myRole() const { return m_myRole; }
    /// A new, non-empty role of the opener replaces the one in force.
    void setMyRole(const QString &role);
    bool canManage() const { return MembersPanelRules::canManage(m_myRole); }
    MembersPanelListModel *rows() { return &m_rows; }
    int count() const { return int(m_members.size()); }
    QString countText() const;
    LoadState::Value status() const { return m_status; }
    QString errorText() const { return m_errorText; }
    const QList<MessengerMember> &members() const { return m_members; }
    bool refreshRunning() const { return m_refreshTimer.isActive(); }

    /// Fetches the member list; a visible load shows its progress and its failure.
    Q_INVOKABLE void load(bool silent = false);
    QCoro::Task<> loadAndWait(bool silent = false);
    /// A tap on a member's row: the member's mini-profile (ids below 1: nothing).
    Q_INVOKABLE void openMember(int row);
    /// The action sheet of a member's row, where the member may act on it.
    Q_INVOKABLE void showMemberMenu(int row);
    QCoro::Task<> showMemberMenuAndWait(MessengerMember member);
    /// One answer of the action sheet: "profile", "promote", "demote" or "kick".
    QCoro::Task<> runMenuAction(MessengerMember member, QString action);
    /// Gives a member the role "admin" or "member", without confirmation.
    QCoro::Task<> setRole(MessengerMember member, QString role);
    /// Removes a member from the server once the member confirmed it.
    QCoro::Task<> kick(MessengerMember member);
    /// Takes the member list of an action's reply, or reloads silently when it has none.
    void applyMembersFromResponse(const MessengerMembersReply &reply);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void serverIdChanged();
    void myRoleChanged();
    void membersChanged();
    void stateChanged();

private:
    void setMembers(const QList<MessengerMember> &members);
    void setStatus(LoadState::Value status, const QString &errorText = {});
    void refreshRows();

    WpApiService m_api;
    bool m_started = false;
    qint64 m_serverId = 0;
    QString m_openerRole;
    QString m_myRole = QStringLiteral("member");
    QList<MessengerMember> m_members;
    MembersPanelListModel m_rows;
    LoadState::Value m_status = LoadState::Loading;
    QString m_errorText;
    QTimer m_refreshTimer;
    /// Loads and actions are numbered as they leave; a load older than the last action applied is
    /// dropped.
    quint64 m_sequence = 0;
    quint64 m_lastActionApplied = 0;
};

/// Tests: a shorter refresh period for panels made afterwards.
struct MessengerMembersPanelStateTesting {
    static void setRefreshPeriod(std::chrono::milliseconds period);
    static void resetRefreshPeriod();
};
