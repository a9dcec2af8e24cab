/*
 * Derives what the call bar shows from the call record, the member's id and the mute flag. Each
 * setter ignores an equal value and otherwise emits the one shared signal, after which readers
 * compute their answers afresh, since no derived value is stored.
 */
#include "voice/dm_call_bar_state.h"

#include "utils/content_rules.h"

void DmCallBarState::setRecord(const DmCallRecord &record) {
    if (record == m_record)
        return;
    m_record = record;
    emit changed();
}

void DmCallBarState::setMyUserId(qint64 id) {
    if (id == m_myUserId)
        return;
    m_myUserId = id;
    emit changed();
}

void DmCallBarState::setMuted(bool muted) {
    if (muted == m_muted)
        return;
    m_muted = muted;
    emit changed();
}

QString DmCallBarState::label() const {
    return shown() ? m_record.peerLabel(m_myUserId) : QString();
}

QString DmCallBarState::picture() const {
    return shown() ? m_record.peerAvatar(m_myUserId) : QString();
}

QString DmCallBarState::initial() const {
    const QString letter = ContentRules::initialOf(label());
    return letter.isEmpty() ? QStringLiteral("?") : letter;
}

bool DmCallBarState::incoming() const {
    return shown() && m_record.status() == QLatin1String("ringing") && !m_record.isCaller(m_myUserId);
}

bool DmCallBarState::outgoing() const {
    return shown() && m_record.status() == QLatin1String("ringing") && m_record.isCaller(m_myUserId);
}

bool DmCallBarState::active() const {
    return shown() && m_record.status() == QLatin1String("active");
}

QString DmCallBarState::statusLine() const {
    // The ringing status is split by who called, so at most one of these three tests holds.
    if (incoming())
        return tr("Appel entrant…");
    if (outgoing())
        return tr("Appel en cours…");
    if (active())
        return m_muted ? tr("Micro coupé") : tr("En communication");
    // A status other than ringing or active appears as the record's own text, untranslated.
    return m_record.status();
}
