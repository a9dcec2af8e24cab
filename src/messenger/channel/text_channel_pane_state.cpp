/*
 * Drives one text channel pane: a load reads the local cache, then the site, has each page turned
 * into rows on a worker, and applies it to the message model, the pinned list and the pin right.
 * Sends, reactions and pins go to the site first and change the same lists from its answer, or by
 * a silent load when it carries none. Two counters arbitrate between these coroutines:
 * m_localChanges tells a load that its reply is out of date, m_version that its cached page comes
 * too late. The channel id must be set before start(), which makes the first load and starts the
 * timer.
 */
#include "messenger/channel/text_channel_pane_state.h"

#include "models/channel_icon_catalog.h"
#include "services/app_activity.h"
#include "services/messenger_local_cache.h"
#include "services/transient_notifications.h"
#include "utils/app_error.h"
#include "utils/background_work.h"

#include <QCoroFuture>
#include <QPointer>

namespace {

// One period shared by the panes. start() reads it once, so a new value reaches only panes started
// afterwards, not a timer already running.
int &refreshMs() {
    static int milliseconds = TextChannelPaneState::kRefreshMs;
    return milliseconds;
}

void notify(const QString &text) {
    TransientNotifications::instance().show(text);
}

// The route's own wording for pins and reactions: the plugin hint, or the printed error it carries.
QString extraFailureText(const std::exception &error) {
    if (const auto *appError = dynamic_cast<const AppError *>(&error))
        return appError->message();
    return errorDisplay(error);
}

} // namespace

const QList<TextChannelPaneState::Reaction> &TextChannelPaneState::reactions() {
    // runReact compares the emoji exactly, so a heart without its trailing U+FE0F finds no key
    // here. The table is built on first use and lives until exit, which lets callers keep the
    // reference.
    static const QList<Reaction> table = {
        {QStringLiteral("👍"), QStringLiteral("thumbsup")},
        {QStringLiteral("\u2764\uFE0F"), QStringLiteral("heart")},
        {QStringLiteral("😂"), QStringLiteral("joy")},
        {QStringLiteral("😮"), QStringLiteral("open_mouth")},
        {QStringLiteral("😢"), QStringLiteral("cry")},
        {QStringLiteral("🔥"), QStringLiteral("fire")},
    };
    return table;
}

QVariantList TextChannelPaneState::reactionTable() {
    QVariantList list;
    for (const Reaction &reaction : reactions())
        list.append(
            QVariantMap{{QStringLiteral("emoji"), reaction.emoji}, {QStringLiteral("key"), reaction.key}});
    return list;
}

TextChannelPaneState::TextChannelPaneState(QObject *parent) : QObject(parent), m_messages(this) {
    connect(&m_refresh, &QTimer::timeout, this, &TextChannelPaneState::onTick);
}

TextChannelPaneState::~TextChannelPaneState() = default;

void TextChannelPaneState::setRefreshIntervalForTesting(int milliseconds) {
    refreshMs() = milliseconds;
}

void TextChannelPaneState::setChannelId(qint64 id) {
    // A pane serves one channel: the hub builds another pane for another channel.
    if (m_channelId == id || m_started)
        return;
    m_channelId = id;
    emit channelChanged();
}

void TextChannelPaneState::setName(const QString &name) {
    if (m_name == name)
        return;
    m_name = name;
    emit channelChanged();
}

void TextChannelPaneState::setIconKey(const QString &key) {
    if (m_iconKey == key)
        return;
    m_iconKey = key;
    emit channelChanged();
}

// The hub's value and the right in force are kept apart so that the hub repeating itself does not
// undo the site's answer. With the hub at true and the site having said false, another true
// changes nothing here; a false followed by a true puts the right back to true.
void TextChannelPaneState::setCanPin(bool canPin) {
    const bool changed = m_canPinInput != canPin;
    m_canPinInput = canPin;
    // A new value from the hub is the pin right from then on; the site may change it again.
    if (changed || !m_started)
        setCanPinValue(canPin);
}

void TextChannelPaneState::setCanPinValue(bool value) {
    if (m_canPin == value)
        return;
    m_canPin = value;
    emit pinRightChanged();
}

QString TextChannelPaneState::iconGlyph() const {
    return ChannelIconCatalog::resolve(m_iconKey, false).name;
}

// Built anew on each read. Content made only of white space counts as empty and gets the media
// label; other content is passed on untrimmed.
QVariantList TextChannelPaneState::pinned() const {
    QVariantList list;
    for (const ChannelMessage &message : m_pinned) {
        list.append(QVariantMap{
            {QStringLiteral("messageId"), message.id},
            {QStringLiteral("title"), message.displayName.value_or(tr("Membre"))},
            {QStringLiteral("subtitle"),
             message.content.trimmed().isEmpty() ? tr("(média)") : message.content},
        });
    }
    return list;
}

// QML calls this through componentComplete, once the initial property values are set, so the load
// below sees the final channel id. From here on setChannelId ignores new ids, and a second call
// does nothing, which keeps a single first load.
void TextChannelPaneState::start() {
    if (m_started)
        return;
    m_started = true;
    m_canPin = m_canPinInput;
    emit pinRightChanged();
    load(false);
    m_refresh.setInterval(refreshMs());
    m_refresh.start();
}

void TextChannelPaneState::onTick() {
    // Skipped in the background; nothing catches up when the application comes back.
    if (AppActivity::instance().foreground())
        load(true);
}

void TextChannelPaneState::setLoadState(bool loading, const QString &error) {
    m_loading = loading;
    m_error = error;
    updateStatus();
}

// Rows win over everything else: a load that runs or fails while three messages are shown still
// gives Ready with an empty error. Must be called after each change of the rows, the loading flag
// or the error, since the status is stored and not computed on read.
void TextChannelPaneState::updateStatus() {
    // What the view shows: the list as soon as it holds something, the spinner while a visible load
    // has nothing to show yet, the failure when that load failed, else an empty channel.
    LoadState::Value status = LoadState::Empty;
    if (m_messages.rowCount() > 0)
        status = LoadState::Ready;
    else if (m_loading)
        status = LoadState::Loading;
    else if (!m_error.isEmpty())
        status = LoadState::Failed;
    const QString shownError = status == LoadState::Failed ? m_error : QString();
    if (status == m_status && shownError == m_shownError)
        return;
    m_status = status;
    m_shownError = shownError;
    emit statusChanged();
}

void TextChannelPaneState::setMessages(QList<ChannelMessage> messages) {
    // Raised even when the new list equals the old one: a cached page still being read must not
    // replace what was set here.
    ++m_version;
    m_messages.setRows(messages);
    updateStatus();
}

void TextChannelPaneState::setPinned(QList<ChannelMessage> messages) {
    ++m_version;
    if (m_pinned == messages)
        return;
    m_pinned = std::move(messages);
    emit pinnedChanged();
}

// Touches no member of the pane, so the worker needs no lock and may finish after the pane is
// gone. The lambda is mutable because it moves the lists out of its own copy of the page.
QFuture<TextChannelPaneState::PreparedPayload>
TextChannelPaneState::prepareInBackground(ChannelMessagePage page) {
    return BackgroundWork::run([page = std::move(page)]() mutable {
        PreparedPayload prepared;
        prepared.messages = ChannelMessageListModel::prepare(std::move(page.messages));
        prepared.pinned = std::move(page.pinned);
        prepared.canPin = page.canPin;
        return prepared;
    });
}

// The rows go in before the loading flag is cleared; in the other order a first load would pass
// through Empty between Loading and Ready. A page that says nothing of the pin right leaves the
// current one in force.
void TextChannelPaneState::applyPayload(PreparedPayload payload) {
    ++m_version;
    m_messages.apply(std::move(payload.messages));
    setPinned(std::move(payload.pinned));
    if (payload.canPin)
        setCanPinValue(*payload.canPin);
    setLoadState(false, QString());
}

// The returned task is dropped and the coroutine runs on by itself, so callers learn of the end
// only through loadFinished.
void TextChannelPaneState::load(bool silent) {
    runLoad(silent);
}

// Wraps loadOnce so that each of its early returns still ends in one loadFinished, unless the pane
// was destroyed meanwhile.
QCoro::Task<> TextChannelPaneState::runLoad(bool silent) {
    QPointer<TextChannelPaneState> self(this);
    co_await loadOnce(silent);
    if (self)
        emit loadFinished();
}

QCoro::Task<> TextChannelPaneState::loadOnce(bool silent) {
    // The pane can be destroyed during any wait below, so self is tested after each one before a
    // member is touched. The service and the channel id are copied for the same reason.
    QPointer<TextChannelPaneState> self(this);
    const WpApiService api = m_api;
    const qint64 channelId = m_channelId;
    // Both counters are read before the first wait. If m_localChanges is 4 here and a message is
    // sent while the site answers, it becomes 5 and the reply is dropped.
    const quint64 localAtStart = m_localChanges;
    const quint64 versionAtStart = m_version;
    if (!silent)
        setLoadState(true, QString());

    // Only a visible load reads the cache. A refresh already has the pane's current lists, and an
    // older stored page could only take them back in time.
    if (!silent) {
        std::optional<ChannelMessagePage> cached;
        try {
            cached = co_await MessengerLocalCache::instance().getChannelMessages(channelId);
        } catch (...) {
            // An unreadable cache is a miss: the site's messages still come.
        }
        if (!self)
            co_return;
        if (cached) {
            // Named, not a temporary of the co_await: GCC 12 destroys those twice.
            const QFuture<PreparedPayload> work = prepareInBackground(std::move(*cached));
            PreparedPayload prepared = co_await work;
            if (!self)
                co_return;
            // The cache shows only while nothing newer has been shown.
            if (m_version == versionAtStart && !prepared.messages.rows.isEmpty())
                applyPayload(std::move(prepared));
        }
    }

    ChannelMessagePage reply;
    QString failure;
    try {
        reply = co_await api.fetchMessengerChannelMessages(channelId);
    } catch (const std::exception &error) {
        failure = errorDisplay(error);
    }
    if (!self)
        co_return;
    // With rows on screen the failure stays hidden, as the status is Ready anyway. A silent
    // failure keeps the earlier error, so a failed refresh neither replaces nor clears the message
    // of a failed visible load.
    if (!failure.isEmpty()) {
        if (m_messages.rowCount() > 0)
            setLoadState(false, m_error);
        else
            setLoadState(false, silent ? m_error : failure);
        co_return;
    }
    // A reply asked for before a local change would hide it: it is dropped, and a load asked for now
    // (the site holds the change by then) brings the site's state.
    if (m_localChanges != localAtStart) {
        reloadAfterLocalChange(silent);
        co_return;
    }
    // The page is stored after the check above, so a reply known to be out of date does not reach
    // the cache. It is passed here without a move because the rows are still to be made from it.
    try {
        co_await MessengerLocalCache::instance().putChannelMessages(channelId, reply);
    } catch (...) {
        // An unwritable cache changes nothing of what the site said.
    }
    if (!self)
        co_return;
    const QFuture<PreparedPayload> work = prepareInBackground(std::move(reply));
    PreparedPayload prepared = co_await work;
    if (!self)
        co_return;
    // Checked again because the cache write and the worker both gave the user time to send, react
    // or pin. No wait separates this test from applyPayload, so nothing can slip in between.
    if (m_localChanges != localAtStart) {
        reloadAfterLocalChange(silent);
        co_return;
    }
    applyPayload(std::move(prepared));
}

// When no row is shown the spinner is left on, and the silent load that follows clears it as it
// ends.
void TextChannelPaneState::reloadAfterLocalChange(bool silent) {
    // A visible load still owes the end of its spinner.
    if (!silent && m_loading && m_messages.rowCount() > 0)
        setLoadState(false, QString());
    load(true);
}

// Carries the pin right in force, so a later start from the cache restores it along with the
// lists.
ChannelMessagePage TextChannelPaneState::cachePage() const {
    return ChannelMessagePage{m_messages.rows(), m_pinned, m_canPin};
}

void TextChannelPaneState::writeCache() {
    // The lambda captures nothing and takes its data by value: it is destroyed when writeCache
    // returns, while the coroutine goes on with the arguments held in its own frame, even without
    // the pane.
    auto write = [](qint64 channelId, ChannelMessagePage page) -> QCoro::Task<> {
        try {
            co_await MessengerLocalCache::instance().putChannelMessages(channelId, std::move(page));
        } catch (...) {
            // The cache catches up with the next load.
        }
    };
    write(m_channelId, cachePage());
}

// An exception from the send is not caught here and reaches whoever awaits the task; the lists are
// then unchanged and no scroll is asked for.
QCoro::Task<> TextChannelPaneState::sendComposed(ComposedMessage message) {
    QPointer<TextChannelPaneState> self(this);
    const WpApiService api = m_api;
    const qint64 channelId = m_channelId;
    WpApiService::MessengerMessageMedia media;
    media.gifUrl = message.gifUrl;
    media.imageUrl = message.imageUrl;
    media.audioUrl = message.audioUrl;
    media.videoFileUrl = message.videoFileUrl;
    // The channel route takes no attachment id.
    const std::optional<ChannelMessage> sent =
        co_await api.sendMessengerChannelMessage(channelId, message.content, media);
    if (!self)
        co_return;
    if (sent) {
        // Counted before the lists change, so that a load in flight, whose reply may lack this
        // message, is dropped. The copy from rows() is oldest first, hence the new message goes at
        // the end.
        ++m_localChanges;
        QList<ChannelMessage> messages = m_messages.rows();
        messages.append(*sent);
        setMessages(std::move(messages));
        writeCache();
    } else {
        load(true);
    }
    emit scrollToEnd();
}

// Nothing of the pane is used once the upload returns, so unlike the other coroutines this one
// needs no QPointer.
QCoro::Task<QString> TextChannelPaneState::uploadAudio(QString filePath) {
    const WpApiService api = m_api;
    const UploadedChannelFile file =
        co_await api.uploadMessengerChannelAudio(m_channelId, std::move(filePath));
    co_return file.url;
}

QCoro::Task<QString> TextChannelPaneState::uploadVideo(QString filePath) {
    const WpApiService api = m_api;
    const UploadedChannelFile file =
        co_await api.uploadMessengerChannelVideo(m_channelId, std::move(filePath));
    co_return file.url;
}

// The pointer leads into one of the pane's lists and holds only until that list changes: use it at
// once and do not keep it across a wait. The recent messages are searched first, so their copy
// decides when a message is in both lists.
const ChannelMessage *TextChannelPaneState::messageOf(qint64 messageId) const {
    for (const ChannelMessage &message : m_messages.rows()) {
        if (message.id == messageId)
            return &message;
    }
    for (const ChannelMessage &message : m_pinned) {
        if (message.id == messageId)
            return &message;
    }
    return nullptr;
}

// An id found in neither list gives false, so toggling it asks the site to pin.
bool TextChannelPaneState::isPinned(qint64 messageId) const {
    const ChannelMessage *message = messageOf(messageId);
    return message && message->pinned;
}

// An id of zero or less is refused, since it could match other rows without a usable id. A message
// absent from the recent rows is not added to them, but it still enters the pinned list when it is
// pinned.
void TextChannelPaneState::replaceMessage(const ChannelMessage &message) {
    const qint64 id = message.id;
    if (id <= 0)
        return;
    ++m_localChanges;
    QList<ChannelMessage> messages = m_messages.rows();
    for (ChannelMessage &existing : messages) {
        if (existing.id == id)
            existing = message;
    }
    // A pinned message moves to the front: with 7, 5, 3 pinned, a changed 5 gives 5, 7, 3 when
    // still pinned and 7, 3 when not.
    QList<ChannelMessage> pinned;
    if (message.pinned)
        pinned.append(message);
    for (const ChannelMessage &existing : m_pinned) {
        if (existing.id != id)
            pinned.append(existing);
    }
    setMessages(std::move(messages));
    setPinned(std::move(pinned));
}

void TextChannelPaneState::react(qint64 messageId, const QString &emoji, const QString &key) {
    if (messageId <= 0)
        return;
    runReact(messageId, emoji, key);
}

QCoro::Task<> TextChannelPaneState::runReact(qint64 messageId, QString emoji, QString key) {
    QPointer<TextChannelPaneState> self(this);
    const WpApiService api = m_api;
    // A fire emoji without a key gets "fire" from the table; an emoji that is not in it goes out
    // with the key still empty.
    if (key.isEmpty()) {
        for (const Reaction &reaction : reactions()) {
            if (reaction.emoji == emoji) {
                key = reaction.key;
                break;
            }
        }
    }
    try {
        const std::optional<ChannelMessage> changed =
            co_await api.toggleMessengerMessageReaction(m_channelId, messageId, emoji, key);
        if (!self)
            co_return;
        if (changed)
            replaceMessage(*changed);
        else
            co_await runLoad(true);
    } catch (const std::exception &error) {
        if (self)
            notify(extraFailureText(error));
    }
}

void TextChannelPaneState::togglePin(qint64 messageId) {
    if (messageId <= 0)
        return;
    if (!m_canPin) {
        notify(tr("Seuls les admins peuvent épingler un message."));
        return;
    }
    runTogglePin(messageId);
}

QCoro::Task<> TextChannelPaneState::runTogglePin(qint64 messageId) {
    QPointer<TextChannelPaneState> self(this);
    const WpApiService api = m_api;
    // The direction comes from what is shown at the click, not from the site's current state.
    const bool pin = !isPinned(messageId);
    try {
        ChannelMessagePinChange change = co_await api.setMessengerMessagePinned(m_channelId, messageId, pin);
        if (!self)
            co_return;
        // The message is put in place first, then the site's own pinned list, when given, replaces
        // the one replaceMessage derived. Without that list a silent load fetches it.
        if (change.message)
            replaceMessage(*change.message);
        if (!change.pinned) {
            co_await runLoad(true);
        } else {
            // Counted here too, as the answer may carry the list without the message, and
            // replaceMessage then has not counted anything.
            ++m_localChanges;
            setPinned(std::move(*change.pinned));
        }
    } catch (const std::exception &error) {
        if (self)
            notify(extraFailureText(error));
    }
}

void TextChannelPaneState::scrollToMessage(qint64 messageId) {
    // The index is a model row, newest first, as the view expects. A pinned message can be older
    // than the loaded rows, which gives -1.
    const int index = m_messages.indexOfId(messageId);
    if (index < 0) {
        notify(tr("Message épinglé hors de l’historique récent."));
        return;
    }
    emit scrollToIndex(index);
}
