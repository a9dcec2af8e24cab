#pragma once

#include "messenger/direct/own_user_id.h"
#include "messenger/direct/private_message_list_model.h"
#include "messenger/message/message_composer_state.h"
#include "models/private_conversation.h"
#include "services/wp_api_service.h"
#include "widgets/load_state.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QTimer>

/// The state of one private conversation: its messages, refreshed silently every 12 s while the
/// application is in the foreground, the other member's avatar and online flag as the site last
/// gave them, sending through the composer and the call button.
///
/// The view sets the parameters (`otherUserId`, `otherName`, `avatarUrl`, `isOnline`, `embedded`)
/// before the state starts; they are fixed for the screen's life.
class PrivateConversationScreenState : public QObject, public QQmlParserStatus, public MessageComposerHost {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus MessageComposerHost)
    Q_PROPERTY(int otherUserId READ otherUserId WRITE setOtherUserId NOTIFY parametersChanged)
    Q_PROPERTY(QString otherName READ otherName WRITE setOtherName NOTIFY parametersChanged)
    /// The avatar URL the opener knows (may be empty); the site's may replace it.
    Q_PROPERTY(QString avatarUrl READ avatarUrl WRITE setAvatarUrl NOTIFY parametersChanged)
    /// The online flag the opener knows; the site's replaces it.
    Q_PROPERTY(bool isOnline READ isOnline WRITE setIsOnline NOTIFY parametersChanged)
    /// Inside the split view: a header bar, no call bar of its own, narrower bubbles.
    Q_PROPERTY(bool embedded READ embedded WRITE setEmbedded NOTIFY parametersChanged)

    Q_PROPERTY(PrivateMessageListModel *messages READ messages CONSTANT)
    /// Where the conversation's load stands. Loading while a shown load runs (the messages already
    /// shown stay); Ready with messages, Empty without; Failed only when a shown load failed with no
    /// message to show (with messages, they stay and nothing is said).
    Q_PROPERTY(LoadState::Value status READ status NOTIFY changed)
    /// The failure's text, in the failed state only.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString shownAvatarUrl READ shownAvatarUrl NOTIFY peerChanged)
    /// The other member counts as online: his state in MemberFacts when known (online, idle or
    /// dnd), else the site's flag, else the opener's.
    Q_PROPERTY(bool online READ online NOTIFY peerChanged)
    /// The label of his state in MemberFacts ("Inactif"…) when known, else "En ligne" or "Hors ligne".
    Q_PROPERTY(QString statusText READ statusText NOTIFY peerChanged)
    /// The colour of that state ("#rrggbb"): what the members panel shows for him.
    Q_PROPERTY(QString statusColor READ statusColor NOTIFY peerChanged)
    /// The signed-in member's user id, 0 until known.
    Q_PROPERTY(int myUserId READ myUserId NOTIFY myUserIdChanged)
    /// The call button: no call anywhere and a member to call.
    Q_PROPERTY(bool canCall READ canCall NOTIFY canCallChanged)
    /// A bubble's widest, as a share of the window's width (not the pane's).
    Q_PROPERTY(qreal bubbleWidthFactor READ bubbleWidthFactor NOTIFY parametersChanged)
    /// The silent refresh's period (12 s; tests shorten it before the screen starts).
    Q_PROPERTY(int refreshIntervalMs READ refreshIntervalMs WRITE setRefreshIntervalMs NOTIFY
                   refreshIntervalMsChanged)
public:
    static constexpr int kRefreshIntervalMs = 12000;
    static constexpr qreal kBubbleWidthFactor = 0.78;
    static constexpr qreal kEmbeddedBubbleWidthFactor = 0.55;

    explicit PrivateConversationScreenState(QObject *parent = nullptr);

    qint64 otherUserId() const { return m_otherUserId; }
    void setOtherUserId(qint64 id);
    QString otherName() const { return m_otherName; }
    void setOtherName(const QString &name);
    QString avatarUrl() const { return m_avatarUrl; }
    void setAvatarUrl(const QString &url);
    bool isOnline() const { return m_isOnline; }
    void setIsOnline(bool online);
    bool embedded() const { return m_embedded; }
    void setEmbedded(bool embedded);

    PrivateMessageListModel *messages() { return &m_messages; }
    LoadState::Value status() const { return m_status; }
    QString errorText() const { return m_errorText; }
    QString shownAvatarUrl() const { return m_shownAvatarUrl; }
    bool online() const;
    QString statusText() const;
    QString statusColor() const;
    qint64 myUserId() const { return m_me.id(); }
    bool canCall() const;
    qreal bubbleWidthFactor() const { return m_embedded ? kEmbeddedBubbleWidthFactor : kBubbleWidthFactor; }
    int refreshIntervalMs() const { return m_refreshIntervalMs; }
    void setRefreshIntervalMs(int ms);

    /// The composer's send: posts the message to the other member with its GIF, image and attachment
    /// id (a private message carries no voice recording or video file); completes when it is posted
    /// and fails with the post's failure (the composer puts everything back and shows it). After a
    /// post the conversation reloads silently and `sent` is emitted.
    QCoro::Task<> sendComposed(ComposedMessage message) override;
    /// A reload that shows its failure while no message is shown.
    Q_INVOKABLE void reload() { load(false); }
    /// The call button: starts a call with the other member; a failure becomes a notification.
    Q_INVOKABLE void startVoiceCall();
    /// The header's avatar and name: asks for the other member's mini-profile (members with an id).
    Q_INVOKABLE void openMiniProfile();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void parametersChanged();
    void changed();
    void peerChanged();
    void myUserIdChanged();
    void canCallChanged();
    void refreshIntervalMsChanged();
    /// After a successful send (the screen's `onSent`).
    void sent();
    /// After every successful load and send: the view jumps to the last message once laid out.
    void scrollToEndRequested();
    /// The mini-profile of the other member: user id, name, avatar URL and presence ("online" or
    /// "offline").
    void miniProfileRequested(qint64 userId, const QString &name, const QString &avatarUrl,
                              const QString &status);

private:
    /// The state shown for the other member: MemberFacts' when known, else from the flag.
    QString shownPresence() const;
    void setStatus(LoadState::Value status, const QString &errorText = {});
    /// Where a load that ended leaves the conversation: Ready with messages, Empty without.
    LoadState::Value loadedStatus() const {
        return m_messages.count() > 0 ? LoadState::Ready : LoadState::Empty;
    }
    /// Takes what the site says of the other member: his avatar (when it names one) and his flag.
    void applyOtherMember(const PrivateConversation::OtherMember &other);
    QCoro::Task<> load(bool silent);
    QCoro::Task<> callOtherMember();

    WpApiService m_api;
    PrivateMessageListModel m_messages;
    QTimer m_refreshTimer;
    qint64 m_otherUserId = 0;
    QString m_otherName;
    QString m_avatarUrl;
    bool m_isOnline = false;
    bool m_embedded = false;
    LoadState::Value m_status = LoadState::Loading;
    QString m_errorText;
    QString m_shownAvatarUrl;
    bool m_online = false;
    OwnUserId m_me;
    int m_refreshIntervalMs = kRefreshIntervalMs;
    // As in the thread list: only a reply newer than the last applied one is applied, so a tick
    // already in flight during a send cannot hide the message just sent.
    quint64 m_lastStarted = 0;
    quint64 m_lastApplied = 0;
};
