// Channel messages, pins and reactions, channel and chat uploads, and the GIF search.

#include "services/site_route_prefixes.h"
#include "services/wp_api_service.h"
#include "utils/app_error.h"
#include "utils/background_work.h"
#include "utils/multipart_form.h"
#include "utils/transfer_limits.h"
#include "utils/upload_rules.h"

#include <QCoroFuture>
#include <QHttpMultiPart>
#include <QJsonArray>

namespace {

using SiteRoutePrefix::kMessenger;

// Reading a channel, sending to it and the fallback for pins and reactions all use this one path.
// A fallback post differs from an ordinary message by its "action" key, so the two bodies must
// stay distinct.
QString channelMessagesPath(qint64 channelId) {
    return kMessenger + QStringLiteral("/channels/%1/messages").arg(channelId);
}
QString messagePinPath(qint64 messageId) {
    return kMessenger + QStringLiteral("/messages/%1/pin").arg(messageId);
}
QString messageReactionsPath(qint64 messageId) {
    return kMessenger + QStringLiteral("/messages/%1/reactions").arg(messageId);
}
QString channelVideoPath(qint64 channelId) {
    return kMessenger + QStringLiteral("/channels/%1/video").arg(channelId);
}
QString channelAudioPath(qint64 channelId) {
    return kMessenger + QStringLiteral("/channels/%1/audio").arg(channelId);
}
QString communityUploadMediaPath() {
    return SiteRoutePrefix::kCommunity + QStringLiteral("/upload-media");
}
QString klipySearchPath() {
    return SiteRoutePrefix::kMember + QStringLiteral("/klipy/search");
}

// The search is case-sensitive, so callers lower the text first and the words must be written in
// lower case. An empty word list gives false.
bool containsAny(const QString &lowerText, std::initializer_list<const char *> words) {
    for (const char *word : words) {
        if (lowerText.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

// Sites without the dedicated pin and reaction routes still take both as actions posted to the
// channel's message list.
bool fallbackApplies(const QString &printedError, qint64 channelId) {
    // The channel id is tested first because the fallback address is built from it. With channel
    // 12, "Aucune route" is lowered and matches; with channel 0 the same text gives false.
    return channelId > 0 && containsAny(printedError.toLower(), {"aucune route", "no route", "rest_no_route",
                                                                 "introuvable", "not found", "404"});
}

// Both upload methods read a successful reply through here, so they can look up keys without
// testing the type. An array or a bare value ends in the error instead.
QJsonObject uploadReplyObject(const QString &text) {
    const QJsonValue decoded = Json::decode(text.toUtf8());
    if (!decoded.isObject())
        throw AppError(QStringLiteral("Réponse upload invalide."));
    return decoded.toObject();
}

} // namespace

QCoro::Task<ChannelMessagePage> WpApiService::fetchMessengerChannelMessages(qint64 channelId) const {
    const HttpReply reply = co_await getReply(siteUri(channelMessagesPath(channelId)));
    if (reply.status != 200)
        throw replyFailure(reply);
    // A long channel is megabytes of JSON: it is decoded and read on a worker. (The future is named:
    // GCC 12 destroys a temporary of a co_await expression twice.)
    const QFuture<ChannelMessagePage> reading = BackgroundWork::run([reply] {
        // The lambda holds its own copy of the reply, so decoding does not depend on the
        // coroutine's locals while it runs on the worker.
        const QJsonValue decoded = decodeReply(reply);
        if (!decoded.isObject())
            throw AppError(QStringLiteral("Format messages salon invalide."));
        return ChannelMessagePage::fromJson(decoded.toObject());
    });
    co_return co_await reading;
}

QCoro::Task<std::optional<ChannelMessage>>
WpApiService::sendMessengerChannelMessage(qint64 channelId, QString content,
                                          MessengerMessageMedia media) const {
    // The content key is sent even when the text is empty, as for a message that is only a GIF,
    // while media keys appear only when they have a value.
    OrderedJsonObject body{{QStringLiteral("content"), content}};
    const std::pair<QString, QString> urls[] = {
        {QStringLiteral("gif_url"), media.gifUrl},
        {QStringLiteral("image_url"), media.imageUrl},
        {QStringLiteral("audio_url"), media.audioUrl},
        {QStringLiteral("video_file_url"), media.videoFileUrl},
    };
    for (const auto &[key, url] : urls) {
        // An address made only of blanks counts as absent: with gifUrl " " and a filled imageUrl,
        // the body holds content and image_url alone.
        const QString trimmed = url.trimmed();
        if (!trimmed.isEmpty())
            body.insert(key, trimmed);
    }
    const QJsonObject reply = co_await postJson(siteUri(channelMessagesPath(channelId)), std::move(body));
    co_return ChannelMessage::fromReply(reply);
}

// Both forms of the request are prepared up front, and postMessageExtra decides whether the second
// is needed. The channel id serves only that second form, so an id of 0 or less leaves just the
// dedicated route.
QCoro::Task<ChannelMessagePinChange>
WpApiService::setMessengerMessagePinned(qint64 channelId, qint64 messageId, bool pinned) const {
    OrderedJsonObject body{{QStringLiteral("pinned"), pinned}};
    // The action stays "pin" when unpinning; the direction is carried by the pinned flag. The
    // message id has to be in this body because the channel's address does not name the message.
    OrderedJsonObject fallback{{QStringLiteral("action"), QStringLiteral("pin")},
                               {QStringLiteral("message_id"), messageId},
                               {QStringLiteral("pinned"), pinned}};
    QUrl route = siteUri(messagePinPath(messageId));
    const QJsonObject reply =
        co_await postMessageExtra(std::move(route), std::move(body), channelId, std::move(fallback));
    co_return ChannelMessagePinChange::fromJson(reply);
}

// The request carries no wanted state, only the emoji and an optional key, so a caller learns the
// outcome from the returned message rather than from what it sent.
QCoro::Task<std::optional<ChannelMessage>> WpApiService::toggleMessengerMessageReaction(qint64 channelId,
                                                                                        qint64 messageId,
                                                                                        QString emoji,
                                                                                        QString key) const {
    const QString trimmedKey = key.trimmed();
    OrderedJsonObject body{{QStringLiteral("emoji"), emoji}};
    if (!trimmedKey.isEmpty())
        body.insert(QStringLiteral("key"), trimmedKey);
    OrderedJsonObject fallback{{QStringLiteral("action"), QStringLiteral("react")},
                               {QStringLiteral("message_id"), messageId},
                               {QStringLiteral("emoji"), emoji}};
    // The key must follow the same rule in both bodies, so that the reaction is described alike
    // whichever route takes it.
    if (!trimmedKey.isEmpty())
        fallback.insert(QStringLiteral("key"), trimmedKey);
    QUrl route = siteUri(messageReactionsPath(messageId));
    const QJsonObject reply =
        co_await postMessageExtra(std::move(route), std::move(body), channelId, std::move(fallback));
    co_return ChannelMessage::fromReply(reply);
}

// Tries the dedicated route, then posts the fallback to the channel's message list if the failure
// points to a missing route. The arguments are taken by value since the coroutine still needs the
// fallback after the first request has been awaited.
QCoro::Task<QJsonObject> WpApiService::postMessageExtra(QUrl route, OrderedJsonObject body, qint64 channelId,
                                                        OrderedJsonObject fallback) {
    // These two carry the failure out of the handler: C++ does not allow co_await inside a catch
    // block, so the second request has to start after it.
    QString printed;
    bool missing = false;
    try {
        co_return co_await postJson(std::move(route), std::move(body));
    } catch (const std::exception &error) {
        printed = errorDisplay(error);
        missing = isMissingRoute(error);
    }
    // The second request needs a positive channel id and a sign of a missing route, either the
    // flag or the wording. Channel 12 with missing set goes on; channel 0, or a failure with
    // neither sign, stops here with the first error.
    if (!(missing && channelId > 0) && !fallbackApplies(printed, channelId))
        throw AppError(messengerExtrasHint(printed, missing));
    try {
        co_return co_await postJson(siteUri(channelMessagesPath(channelId)), std::move(fallback));
    } catch (const std::exception &error) {
        // The second failure replaces the first, so the hint below is chosen from the last answer
        // received. A success has already returned from the try block.
        printed = errorDisplay(error);
        missing = isMissingRoute(error);
    }
    throw AppError(messengerExtrasHint(printed, missing));
}

// Turns a failure into the text shown to the member. Its word list is not the one in
// fallbackApplies: "Message invalide" alone starts no second request, yet it is replaced by the
// hint. Text matching nothing is passed through unchanged.
QString WpApiService::messengerExtrasHint(const QString &text, bool missingRoute) {
    if (!missingRoute && !containsAny(text.toLower(), {"aucune route", "no route", "rest_no_route",
                                                       "message invalide", "404", "introuvable"}))
        return text;
    return QStringLiteral(
               "Réactionsitions / épinglage indisponibles sur le serveur. Activez le plugin « Zentrovia "
               "Messenger Extras » (ou Messenger ≥ 0.5.10) sur ") +
           QUrl(origin()).host() + QLatin1Char('.');
}

QCoro::Task<UploadedChannelFile> WpApiService::uploadMessengerChannelVideo(qint64 channelId,
                                                                           QString filePath) const {
    // The kind selects the upload rules and size limit, and the last argument names the file only
    // when the path yields no name.
    co_return co_await uploadMessengerChannelFile(siteUri(channelVideoPath(channelId)), "video",
                                                  UploadRules::Kind::Video, std::move(filePath),
                                                  QStringLiteral("clip.mp4"));
}

QCoro::Task<UploadedChannelFile> WpApiService::uploadMessengerChannelAudio(qint64 channelId,
                                                                           QString filePath) const {
    co_return co_await uploadMessengerChannelFile(siteUri(channelAudioPath(channelId)), "audio",
                                                  UploadRules::Kind::Audio, std::move(filePath),
                                                  QStringLiteral("voice.wav"));
}

// Shared by channel files and chat images. It returns the reply whatever its status, so each
// caller must test for 200 to 299 before reading the body.
QCoro::Task<HttpReply> WpApiService::postUpload(QUrl uri, UploadRules::Kind kind, QString filePath,
                                                QList<std::pair<QByteArray, QString>> fields,
                                                QByteArray fileField, QString fileName,
                                                QByteArray fileContentType) {
    // Checked before anything is sent, so a file that breaks the rules of its kind costs no
    // request.
    co_await UploadRules::check(filePath, kind);
    // An upload can be the first request of a run (a file shared before anything else loaded): wait
    // for the stored jar so that it leaves with the member's login cookie.
    co_await ensureCookiesLoaded();
    std::shared_ptr<QHttpMultiPart> form =
        streamedForm(fields, fileField, fileName, fileContentType, filePath, UploadRules::maxBytes(kind));
    // The boundary must be the one the form itself uses, or the server cannot split the parts. It
    // is read here, before the form is moved into the request.
    HeaderList headers{{"content-type", "multipart/form-data; boundary=" + form->boundary()}};
    headers += siteHeaders();
    // The body stays empty because the multipart form supplies it. With redirects off, a 3xx
    // answer falls outside the range callers accept and is reported as a failed upload.
    HttpRequest request{"POST", uri, headers, {}, HttpRequest::Redirects::None};
    request.multipart = std::move(form);
    request.maxBodyBytes = TransferLimits::kMaxJsonReplyBytes; // the upload routes answer JSON
    co_return co_await send(std::move(request));
}

QCoro::Task<UploadedChannelFile> WpApiService::uploadMessengerChannelFile(QUrl uri, QByteArray fieldName,
                                                                          UploadRules::Kind kind,
                                                                          QString filePath,
                                                                          QString defaultFileName) {
    QString fileName = uploadFileName(filePath);
    if (fileName.isEmpty())
        fileName = defaultFileName;
    const HttpReply reply =
        co_await postUpload(uri, kind, filePath, {}, fieldName, fileName, "application/octet-stream");

    const QString text = QString::fromUtf8(reply.body);
    // The site's reason in the member's words, not its body (a whole page, at worst).
    if (reply.status < 200 || reply.status > 299)
        throw AppError(QStringLiteral("Upload impossible (") + QString::number(reply.status) +
                       QStringLiteral("): ") + replyFailure(reply).message());
    const QJsonObject object = uploadReplyObject(text);
    // A 2xx reply is not enough: without an address the file could not be put in a message, so a
    // blank one is an error too.
    const QString url = Json::text(object.value(QStringLiteral("url"))).trimmed();
    if (url.isEmpty())
        throw AppError(QStringLiteral("URL média manquante après upload."));
    UploadedChannelFile file;
    file.attachmentId = jsonInt(object.value(QStringLiteral("attachment_id")));
    // The address is kept as the site gave it, apart from trimming; uploadChatImage, by contrast,
    // also provides a remapped one.
    file.url = url;
    co_return file;
}

QCoro::Task<UploadedChatImage> WpApiService::uploadChatImage(QString filePath) const {
    const QString fileName = uploadFileName(filePath);
    const HttpReply reply = co_await postUpload(siteUri(communityUploadMediaPath()), UploadRules::Kind::Image,
                                                filePath, {}, "image", fileName, "application/octet-stream");

    const QString text = QString::fromUtf8(reply.body);
    if (reply.status < 200 || reply.status > 299)
        throw AppError(QStringLiteral("Upload image impossible (") + QString::number(reply.status) +
                       QStringLiteral("): ") + replyFailure(reply).message());
    const QJsonObject object = uploadReplyObject(text);
    const QString url = Json::text(object.value(QStringLiteral("url"))).trimmed();
    if (url.isEmpty())
        throw AppError(QStringLiteral("URL image manquante après upload."));
    UploadedChatImage image;
    image.attachmentId = jsonInt(object.value(QStringLiteral("attachment_id")));
    // Both forms are kept: rawUrl is the site's own address, url the one passed through
    // remapMediaUrl.
    image.rawUrl = url;
    image.url = remapMediaUrl(url);
    co_return image;
}

// Only the remapped address is returned; a caller that needs the attachment id or the raw address
// has to use uploadChatImage.
QCoro::Task<QString> WpApiService::uploadCommunityImage(QString filePath) const {
    const UploadedChatImage image = co_await uploadChatImage(std::move(filePath));
    co_return image.url;
}

QCoro::Task<QList<GifSearchItem>> WpApiService::searchKlipyGifs(QString query) const {
    const FormFields fields{{QStringLiteral("q"), query},
                            {QStringLiteral("type"), QStringLiteral("gif")},
                            {QStringLiteral("limit"), QStringLiteral("24")},
                            {QStringLiteral("context"), QStringLiteral("messenger")}};
    const QJsonValue reply = co_await getJson(siteUri(klipySearchPath(), fields));
    QList<GifSearchItem> items;
    // A reply that is not an object counts as no results rather than as an error.
    if (!reply.isObject())
        co_return items;
    const QJsonObject object = reply.toObject();
    const QJsonValue list = object.value(QStringLiteral("items"));
    // An items array settles the result, even when empty: any error text beside it is not looked
    // at. One entry that is not an object fails the whole search, and the items already read are
    // dropped.
    if (list.isArray()) {
        for (const QJsonValue &entry : list.toArray()) {
            if (!entry.isObject())
                throw AppError(QStringLiteral("Format résultats GIF invalide."));
            items.append(GifSearchItem(entry.toObject()));
        }
        co_return items;
    }
    // Reached only when items is missing or not an array. An error text is then thrown as it
    // stands, and without one the result is an empty list.
    const QString error = Json::text(object.value(QStringLiteral("error"))).trimmed();
    if (!error.isEmpty())
        throw AppError(error);
    co_return items;
}
