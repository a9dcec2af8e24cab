#include "messenger/channel/text_channel_pane_state.h"

#include "models/channel_icon_catalog.h"
#include "services/app_activity.h"
#include "services/messenger_local_cache.h"
#include "services/transient_notifications.h"
#include "utils/app_error.h"
#include "utils/background_work.h"
#include "utils/json_utils.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QPointer>

namespace {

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

QJsonArray toArray(const QList<QJsonObject> &rows) {
    QJsonArray array;
    for (const QJsonObject &row : rows)
        array.append(row);
    return array;
}

// A member that says something: present and not null (the cache stores a missing one as null).
bool carries(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    return !value.isUndefined() && !value.isNull();
}

} // namespace

const QList<TextChannelPaneState::Reaction> &TextChannelPaneState::reactions() {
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

QVariantList TextChannelPaneState::pinned() const {
    QVariantList list;
    for (const QJsonObject &row : m_pinned) {
        const QJsonValue name = row.value(QStringLiteral("display_name"));
        const QString content = Json::text(row.value(QStringLiteral("content")));
        list.append(QVariantMap{
            {QStringLiteral("messageId"), ChannelMessageListModel::idOf(row)},
            {QStringLiteral("title"), name.isUndefined() || name.isNull() ? tr("Membre") : Json::text(name)},
            {QStringLiteral("subtitle"), content.trimmed().isEmpty() ? tr("(média)") : content},
        });
    }
    return list;
}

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
    if (m_loading == loading && m_error == error)
        return;
    m_loading = loading;
    m_error = error;
    emit loadChanged();
}

void TextChannelPaneState::setMessages(QList<QJsonObject> rows) {
    ++m_version;
    m_messages.setRows(rows);
}

void TextChannelPaneState::setPinned(QList<QJsonObject> rows) {
    ++m_version;
    if (m_pinned == rows)
        return;
    m_pinned = std::move(rows);
    emit pinnedChanged();
}

TextChannelPaneState::PreparedPayload TextChannelPaneState::preparePayload(const QJsonObject &payload) {
    PreparedPayload prepared;
    prepared.messages =
        ChannelMessageListModel::prepare(Json::objects(payload.value(QStringLiteral("messages"))));
    prepared.pinned = Json::objects(payload.value(QStringLiteral("pinned_messages")));
    if (carries(payload, QStringLiteral("can_pin")))
        prepared.canPin = Json::isTrue(payload.value(QStringLiteral("can_pin")));
    return prepared;
}

QFuture<TextChannelPaneState::PreparedPayload>
TextChannelPaneState::prepareInBackground(QJsonObject payload) {
    return BackgroundWork::run([payload = std::move(payload)] { return preparePayload(payload); });
}

void TextChannelPaneState::applyPayload(PreparedPayload payload) {
    ++m_version;
    m_messages.apply(std::move(payload.messages));
    setPinned(std::move(payload.pinned));
    if (payload.canPin)
        setCanPinValue(*payload.canPin);
    setLoadState(false, QString());
}

void TextChannelPaneState::load(bool silent) {
    runLoad(silent);
}

QCoro::Task<> TextChannelPaneState::runLoad(bool silent) {
    QPointer<TextChannelPaneState> self(this);
    co_await loadOnce(silent);
    if (self)
        emit loadFinished();
}

QCoro::Task<> TextChannelPaneState::loadOnce(bool silent) {
    QPointer<TextChannelPaneState> self(this);
    const WpApiService api = m_api;
    const qint64 channelId = m_channelId;
    const quint64 localAtStart = m_localChanges;
    const quint64 versionAtStart = m_version;
    if (!silent)
        setLoadState(true, QString());

    if (!silent) {
        std::optional<QJsonObject> cached;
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

    QJsonObject reply;
    QString failure;
    try {
        reply = co_await api.fetchMessengerChannelMessages(channelId);
    } catch (const std::exception &error) {
        failure = errorDisplay(error);
    }
    if (!self)
        co_return;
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
    if (m_localChanges != localAtStart) {
        reloadAfterLocalChange(silent);
        co_return;
    }
    applyPayload(std::move(prepared));
}

void TextChannelPaneState::reloadAfterLocalChange(bool silent) {
    // A visible load still owes the end of its spinner.
    if (!silent && m_loading && m_messages.rowCount() > 0)
        setLoadState(false, QString());
    load(true);
}

QJsonObject TextChannelPaneState::cachePayload() const {
    return QJsonObject{{QStringLiteral("messages"), toArray(m_messages.rows())},
                       {QStringLiteral("pinned_messages"), toArray(m_pinned)},
                       {QStringLiteral("can_pin"), m_canPin}};
}

void TextChannelPaneState::writeCache() {
    auto write = [](qint64 channelId, QJsonObject payload) -> QCoro::Task<> {
        try {
            co_await MessengerLocalCache::instance().putChannelMessages(channelId, std::move(payload));
        } catch (...) {
            // The cache catches up with the next load.
        }
    };
    write(m_channelId, cachePayload());
}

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
    const QJsonObject reply = co_await api.sendMessengerChannelMessage(channelId, message.content, media);
    if (!self)
        co_return;
    const QJsonValue row = reply.value(QStringLiteral("message_row"));
    if (row.isObject()) {
        ++m_localChanges;
        QList<QJsonObject> rows = m_messages.rows();
        rows.append(row.toObject());
        setMessages(std::move(rows));
        writeCache();
    } else {
        load(true);
    }
    emit scrollToEnd();
}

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

QJsonObject TextChannelPaneState::rowOf(qint64 messageId) const {
    for (const QJsonObject &row : m_messages.rows()) {
        if (ChannelMessageListModel::idOf(row) == messageId)
            return row;
    }
    for (const QJsonObject &row : m_pinned) {
        if (ChannelMessageListModel::idOf(row) == messageId)
            return row;
    }
    return {};
}

bool TextChannelPaneState::isPinned(qint64 messageId) const {
    return Json::isTrue(rowOf(messageId).value(QStringLiteral("pinned")));
}

void TextChannelPaneState::replaceMessage(const QJsonObject &row) {
    const qint64 id = ChannelMessageListModel::idOf(row);
    if (id <= 0)
        return;
    ++m_localChanges;
    QList<QJsonObject> rows = m_messages.rows();
    for (QJsonObject &existing : rows) {
        if (ChannelMessageListModel::idOf(existing) == id)
            existing = row;
    }
    QList<QJsonObject> pinned;
    if (Json::isTrue(row.value(QStringLiteral("pinned"))))
        pinned.append(row);
    for (const QJsonObject &existing : m_pinned) {
        if (ChannelMessageListModel::idOf(existing) != id)
            pinned.append(existing);
    }
    setMessages(std::move(rows));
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
    if (key.isEmpty()) {
        for (const Reaction &reaction : reactions()) {
            if (reaction.emoji == emoji) {
                key = reaction.key;
                break;
            }
        }
    }
    try {
        const QJsonObject reply =
            co_await api.toggleMessengerMessageReaction(m_channelId, messageId, emoji, key);
        if (!self)
            co_return;
        const QJsonValue row = reply.value(QStringLiteral("message_row"));
        if (row.isObject())
            replaceMessage(row.toObject());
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
    const bool pin = !isPinned(messageId);
    try {
        const QJsonObject reply = co_await api.setMessengerMessagePinned(m_channelId, messageId, pin);
        if (!self)
            co_return;
        const QJsonValue row = reply.value(QStringLiteral("message_row"));
        if (row.isObject())
            replaceMessage(row.toObject());
        if (!reply.contains(QStringLiteral("pinned_messages"))) {
            co_await runLoad(true);
        } else {
            ++m_localChanges;
            setPinned(Json::objects(reply.value(QStringLiteral("pinned_messages"))));
        }
    } catch (const std::exception &error) {
        if (self)
            notify(extraFailureText(error));
    }
}

void TextChannelPaneState::scrollToMessage(qint64 messageId) {
    const int index = m_messages.indexOfId(messageId);
    if (index < 0) {
        notify(tr("Message épinglé hors de l’historique récent."));
        return;
    }
    emit scrollToIndex(index);
}
