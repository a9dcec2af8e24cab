#pragma once

#include "messenger/channel/channel_message_list_model.h"
#include "messenger/message/message_composer_state.h"
#include "models/channel_message.h"
#include "services/wp_api_service.h"
#include "widgets/load_state.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <optional>

/// The state of a text channel's pane: its messages (from the cache at once, then the site, again
/// every 15 s in the foreground), its pinned messages and pin right, the send of the composer, and the
/// operations on one message (reactions and pins). A pane serves one channel for its whole life.
///
/// A load applies its reply only when nothing changed the messages locally since it started (a sent
/// message appended, a reaction or pin applied): an older reply would hide that change. It is dropped
/// and a new silent load, asked for after the change, brings the site's state. A failed cache read or
/// write never hides the site's messages.
class TextChannelPaneState : public QObject, public QQmlParserStatus, public MessageComposerHost {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus MessageComposerHost)
    Q_PROPERTY(qint64 channelId READ channelId WRITE setChannelId NOTIFY channelChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY channelChanged)
    Q_PROPERTY(QString iconKey READ iconKey WRITE setIconKey NOTIFY channelChanged)
    /// The hub's pin right for the member (owner or admin); the site's `can_pin` overrides it.
    Q_PROPERTY(bool canPin READ canPinInput WRITE setCanPin NOTIFY pinRightChanged)
    /// The pin right in force.
    Q_PROPERTY(bool pinAllowed READ pinAllowed NOTIFY pinRightChanged)
    /// The icon font's glyph of the channel's icon key, as a text channel.
    Q_PROPERTY(QString iconGlyph READ iconGlyph NOTIFY channelChanged)
    Q_PROPERTY(ChannelMessageListModel *messages READ messages CONSTANT)
    /// The pinned messages as the dialog lists them: {messageId, title, subtitle}.
    Q_PROPERTY(QVariantList pinned READ pinned NOTIFY pinnedChanged)
    Q_PROPERTY(int pinnedCount READ pinnedCount NOTIFY pinnedChanged)
    /// Loading while a visible load runs with nothing shown yet, Ready with messages shown, Empty for
    /// a channel without messages, Failed when a visible load failed with nothing to show.
    Q_PROPERTY(LoadState::Value status READ status NOTIFY statusChanged)
    /// The failure of the last visible load in the Failed state, "" otherwise.
    Q_PROPERTY(QString error READ error NOTIFY statusChanged)
    /// The six reactions of the picker and the actions dialog: {emoji, key}.
    Q_PROPERTY(QVariantList reactionTable READ reactionTable CONSTANT)
public:
    struct Reaction {
        QString emoji;
        QString key;
    };
    static const QList<Reaction> &reactions();
    static constexpr int kRefreshMs = 15000;

    explicit TextChannelPaneState(QObject *parent = nullptr);
    ~TextChannelPaneState() override;

    qint64 channelId() const { return m_channelId; }
    void setChannelId(qint64 id);
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString iconKey() const { return m_iconKey; }
    void setIconKey(const QString &key);
    bool canPinInput() const { return m_canPinInput; }
    void setCanPin(bool canPin);
    bool pinAllowed() const { return m_canPin; }
    QString iconGlyph() const;
    ChannelMessageListModel *messages() { return &m_messages; }
    QVariantList pinned() const;
    int pinnedCount() const { return static_cast<int>(m_pinned.size()); }
    const QList<ChannelMessage> &pinnedRows() const { return m_pinned; }
    LoadState::Value status() const { return m_status; }
    QString error() const { return m_shownError; }
    static QVariantList reactionTable();

    /// Loads the channel (cache, then site); silent loads show nothing and report nothing.
    Q_INVOKABLE void load(bool silent = false);
    /// Toggles the member's reaction on a message; the key is found from the table when empty.
    Q_INVOKABLE void react(qint64 messageId, const QString &emoji, const QString &key = {});
    /// Pins or unpins a message (the pin right is checked first).
    Q_INVOKABLE void togglePin(qint64 messageId);
    /// Whether a message is pinned, as shown.
    Q_INVOKABLE bool isPinned(qint64 messageId) const;
    /// Asks the view to scroll to a message (scrollToIndex), or tells that it is not loaded.
    Q_INVOKABLE void scrollToMessage(qint64 messageId);
    /// Puts a changed message in place in the messages and the pinned messages.
    void replaceMessage(const ChannelMessage &message);

    // MessageComposerHost: the channel's composer posts and uploads here.
    QCoro::Task<> sendComposed(ComposedMessage message) override;
    bool uploadsAudio() const override { return true; }
    bool uploadsVideo() const override { return true; }
    QCoro::Task<QString> uploadAudio(QString filePath) override;
    QCoro::Task<QString> uploadVideo(QString filePath) override;

    /// Tests: the refresh period (15 s in the application).
    static void setRefreshIntervalForTesting(int milliseconds);

    void classBegin() override {}
    void componentComplete() override { start(); }
    /// Starts the pane: the first load and the refresh timer (done by QML at creation).
    void start();

signals:
    void channelChanged();
    void pinRightChanged();
    void pinnedChanged();
    void statusChanged();
    /// The view scrolls to the message at that position of the list.
    void scrollToIndex(int index);
    /// The view scrolls to the end after its next frame (after a send).
    void scrollToEnd();
    /// A load has ended: its reply applied, dropped, or its failure handled.
    void loadFinished();

private:
    QCoro::Task<> runLoad(bool silent);
    QCoro::Task<> loadOnce(bool silent);
    void reloadAfterLocalChange(bool silent);
    QCoro::Task<> runReact(qint64 messageId, QString emoji, QString key);
    QCoro::Task<> runTogglePin(qint64 messageId);
    /// A cache entry or a reply read into what the pane shows, on a worker.
    struct PreparedPayload {
        ChannelMessageListModel::Prepared messages;
        QList<ChannelMessage> pinned;
        std::optional<bool> canPin; ///< only when the page says
    };
    static QFuture<PreparedPayload> prepareInBackground(ChannelMessagePage page);
    /// Applies a cache entry or a reply: messages, pinned messages, and the pin right when it says.
    void applyPayload(PreparedPayload payload);
    void setMessages(QList<ChannelMessage> messages);
    void setPinned(QList<ChannelMessage> messages);
    void setCanPinValue(bool value);
    void setLoadState(bool loading, const QString &error);
    /// The status from the load's flags and what the list shows.
    void updateStatus();
    /// The current lists as the cache stores them.
    ChannelMessagePage cachePage() const;
    void writeCache();
    /// The message with that id, shown or pinned; none when there is none.
    const ChannelMessage *messageOf(qint64 messageId) const;
    void onTick();

    WpApiService m_api;
    qint64 m_channelId = 0;
    QString m_name;
    QString m_iconKey;
    bool m_canPinInput = false;
    bool m_canPin = false;
    ChannelMessageListModel m_messages;
    QList<ChannelMessage> m_pinned;
    bool m_loading = true; ///< a visible load runs
    QString m_error;       ///< the failure of the last visible load
    LoadState::Value m_status = LoadState::Loading;
    QString m_shownError; ///< m_error in the Failed state, "" otherwise
    QTimer m_refresh;
    bool m_started = false;
    quint64 m_localChanges = 0; ///< sent rows appended, reactions and pins applied
    quint64 m_version = 0;      ///< every change of the lists
};
