/*
 * Reads the signed-in member's id from the session, loading the session first when it has none,
 * and lets the session's change signal overrule a lookup still waiting.
 */
#include "messenger/direct/own_user_id.h"

#include "services/member_session.h"

#include <QPointer>

OwnUserId::OwnUserId(QObject *parent) : QObject(parent) {
    connect(&MemberSession::instance(), &MemberSession::memberChanged, this, &OwnUserId::onMemberChanged);
}

void OwnUserId::lookUp() {
    if (m_running) {
        m_askedAgain = true;
        return;
    }
    run();
}

QCoro::Task<> OwnUserId::run() {
    QPointer<OwnUserId> self(this);
    m_running = true;
    m_askedAgain = false;
    // If lookup 1 is waiting when the member changes, m_lookup becomes 2 and lookup 1 ends without
    // touching m_running or the id.
    const quint64 lookup = ++m_lookup;
    MemberSession &session = MemberSession::instance();
    if (session.userId() <= 0)
        co_await session.reload();
    if (!self || lookup != m_lookup)
        co_return;
    m_running = false;
    setId(session.userId());
    if (m_id == 0 && m_askedAgain)
        run();
}

void OwnUserId::onMemberChanged() {
    const qint64 member = MemberSession::instance().userId();
    if (m_id == 0 || member == m_id) {
        // Not known yet: the page's lookup was made for this member, who now answers it.
        ++m_lookup;
        m_running = false;
        setId(member);
        return;
    }
    ++m_lookup;
    m_running = false;
    setId(0);
    // The id is reset before this signal, so listeners read 0 instead of the former member's id.
    emit memberSwitched();
    lookUp();
}

void OwnUserId::setId(qint64 id) {
    if (id == m_id)
        return;
    m_id = id;
    emit idChanged();
}
