#include "community/community_notifications_flow.h"

#include "models/member_profile_record.h"
#include "services/member_facts.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service.h"
#include "utils/app_error.h"
#include "utils/json_utils.h"

#include <QPointer>
#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <cmath>

// A notification is the same one while the site sends the same fields; found again by its `id`.
static bool operator==(const CommunityNotificationEntry &a, const CommunityNotificationEntry &b) {
    return a.raw == b.raw;
}

namespace {

qint64 notificationId(const CommunityNotificationEntry &entry) {
    return Json::intOf(entry.raw.value(QStringLiteral("id")));
}

} // namespace

CommunityNotificationsModel::CommunityNotificationsModel(QObject *parent) : KeyedListModel(parent) {}

int CommunityNotificationsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant CommunityNotificationsModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CommunityNotificationEntry &entry = m_entries[index.row()];
    switch (role) {
    case TitleRole:
        return entry.title();
    case SubtitleRole:
        return entry.subtitle();
    case ReadRole:
        return entry.isRead();
    default:
        return {};
    }
}

QHash<int, QByteArray> CommunityNotificationsModel::roleNames() const {
    return {{TitleRole, "title"}, {SubtitleRole, "subtitle"}, {ReadRole, "read"}};
}

int CommunityNotificationsModel::unreadCount() const {
    return int(std::count_if(m_entries.cbegin(), m_entries.cend(),
                             [](const CommunityNotificationEntry &entry) { return !entry.isRead(); }));
}

void CommunityNotificationsModel::setEntries(const QList<CommunityNotificationEntry> &entries) {
    const bool countChanges = entries.size() != m_entries.size();
    applyRows(m_entries, entries, notificationId);
    if (countChanges)
        emit countChanged();
}

CommunityNotificationsFlow::CommunityNotificationsFlow(QObject *parent)
    : QObject(parent), m_notifications(new CommunityNotificationsModel(this)) {
    connect(&MemberFacts::instance(), &MemberFacts::notificationsUnreadChanged, this,
            &CommunityNotificationsFlow::unreadCountChanged);
}

int CommunityNotificationsFlow::unreadCount() const {
    return int(std::clamp<qint64>(MemberFacts::instance().notificationsUnread(), INT_MIN, INT_MAX));
}

void CommunityNotificationsFlow::setRunning(bool running) {
    if (running == m_running)
        return;
    m_running = running;
    emit runningChanged();
}

void CommunityNotificationsFlow::open() {
    if (m_running)
        return;
    setRunning(true);
    fetchAndShow();
}

QCoro::Task<> CommunityNotificationsFlow::fetchAndShow() {
    QPointer<CommunityNotificationsFlow> self(this);
    QList<CommunityNotificationEntry> entries;
    try {
        const WpApiService api;
        entries = co_await api.fetchCommunityNotifications();
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        // The site said no: say so rather than leave the press without an answer.
        TransientNotifications::instance().show(QStringLiteral("Erreur: ") + errorDisplay(error));
        setRunning(false);
        co_return;
    }
    if (!self)
        co_return; // the page was closed meanwhile
    m_notifications->setEntries(entries);
    // The list is the newest word on what is unread: the bell counts what the sheet shows.
    ++m_countGeneration;
    MemberFacts::instance().noteNotificationsUnread(m_notifications->unreadCount());
    m_sheetShown = true;
    emit sheetRequested();
}

void CommunityNotificationsFlow::sheetClosed() {
    if (!m_sheetShown)
        return;
    m_sheetShown = false;
    markAndFollowUp();
}

QCoro::Task<> CommunityNotificationsFlow::markAndFollowUp() {
    QPointer<CommunityNotificationsFlow> self(this);
    try {
        const WpApiService api;
        co_await api.markCommunityNotificationsRead();
    } catch (const std::exception &) {
        // Nothing is shown: the notifications stay unread on the site and the badge keeps its count.
        if (self)
            setRunning(false);
        co_return;
    }
    if (!self)
        co_return;
    // The site has marked them all: the badge clears now, and a reload already on its way with an
    // older count has nothing more to say.
    ++m_countGeneration;
    MemberFacts::instance().noteNotificationsUnread(0);
    if (m_followUp) {
        try {
            co_await m_followUp();
        } catch (const std::exception &) {
            // The host shows its own failure (the feed's failed state).
        }
        if (!self)
            co_return;
    }
    setRunning(false);
}

void CommunityNotificationsFlow::reloadUnreadCount() {
    loadUnreadCount();
}

QCoro::Task<> CommunityNotificationsFlow::loadUnreadCount() {
    QPointer<CommunityNotificationsFlow> self(this);
    const quint64 generation = ++m_countGeneration;
    const qint64 count = co_await fetchUnreadCount();
    if (!self || generation != m_countGeneration)
        co_return;
    MemberFacts::instance().noteNotificationsUnread(count);
}

QCoro::Task<qint64> CommunityNotificationsFlow::fetchUnreadCount() {
    try {
        const WpApiService api;
        const MemberProfileRecord profile = co_await api.fetchMemberProfile();
        co_return unreadCountOf(profile.raw.value(QStringLiteral("unread_notifications")));
    } catch (const std::exception &) {
        co_return 0;
    }
}

qint64 CommunityNotificationsFlow::unreadCountOf(const QJsonValue &value) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        // JSON 7.0 is read as 7 by the decoder already; 7.5 is no integer.
        if (std::isfinite(number) && std::trunc(number) == number)
            return Json::truncatedInt(number);
    }
    static const QRegularExpression decimal(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    const QString text = Json::textOf(value);
    if (!decimal.match(text).hasMatch())
        return 0;
    bool ok = false;
    const qint64 count = text.trimmed().toLongLong(&ok);
    return ok ? count : 0;
}

QString CommunityNotificationsFlow::badgeTextFor(qint64 count) {
    if (count <= 0)
        return {};
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}
