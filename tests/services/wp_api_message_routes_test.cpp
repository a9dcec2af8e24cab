#include "messenger_route_fixture.h"
#include "services/site_route_prefixes.h"
#include "utils/upload_rules.h"

using T = WpApiServiceTesting;
using Media = WpApiService::MessengerMessageMedia;

namespace {

// Builds the full sentence expected from the client, which is compared character by character. It
// ends with the site's host and a full stop, as in "sur 127.0.0.1.".
QString hint(const QString &host) {
    return QStringLiteral(
               "Réactionsitions / épinglage indisponibles sur le serveur. Activez le plugin « Zentrovia "
               "Messenger Extras » (ou Messenger ≥ 0.5.10) sur ") +
           host + QLatin1Char('.');
}

// Adds nothing to the shared messenger fixture; it gives these tests a suite of their own.
class MessageRoutesTest : public MessengerRouteTest {};

// Each row names a call and the exact method, path, query and body it must produce. Queries are
// written in readable form, with blanks and ampersand not percent-encoded.
TEST_F(MessageRoutesTest, EveryRouteSendsItsMethodPathQueryAndBody) {
    const QList<RequestCase> cases = {
        {"messages", [](const WpApiService &a) { runSync(a.fetchMessengerChannelMessages(10)); }, "GET",
         messenger("/channels/10/messages"), "", ""},
        {"empty content, blank image",
         [](const WpApiService &a) {
             // A null content is still sent, as an empty text, whereas the blank image address is
             // left out and the GIF address is trimmed.
             Media media;
             media.imageUrl = QStringLiteral("   ");
             media.gifUrl = QStringLiteral(" http://gif.example/a.gif ");
             runSync(a.sendMessengerChannelMessage(10, QString(), media));
         },
         "POST", messenger("/channels/10/messages"), "",
         R"({"content":"","gif_url":"http://gif.example/a.gif"})"},
        {"content untrimmed, every URL in order",
         [](const WpApiService &a) {
             // The members are filled in the reverse of the order expected in the body, which
             // makes it plain that the order comes from the client and not from the caller.
             Media media;
             media.videoFileUrl = QStringLiteral(" http://s/v.mp4");
             media.audioUrl = QStringLiteral("http://s/a.wav ");
             media.imageUrl = QStringLiteral("http://s/i.png");
             media.gifUrl = QStringLiteral("http://s/g.gif");
             runSync(a.sendMessengerChannelMessage(10, QStringLiteral("  Salut à tous 🎮 "), media));
         },
         "POST", messenger("/channels/10/messages"), "",
         R"({"content":"  Salut à tous 🎮 ","gif_url":"http://s/g.gif","image_url":"http://s/i.png",)"
         R"("audio_url":"http://s/a.wav","video_file_url":"http://s/v.mp4"})"},
        {"pin", [](const WpApiService &a) { runSync(a.setMessengerMessagePinned(10, 51, true)); }, "POST",
         messenger("/messages/51/pin"), "", R"({"pinned":true})"},
        {"unpin", [](const WpApiService &a) { runSync(a.setMessengerMessagePinned(10, 51, false)); }, "POST",
         messenger("/messages/51/pin"), "", R"({"pinned":false})"},
        {"reaction with key",
         [](const WpApiService &a) { runSync(a.toggleMessengerMessageReaction(10, 51, "👍", " thumbsup ")); },
         "POST", messenger("/messages/51/reactions"), "", R"({"emoji":"👍","key":"thumbsup"})"},
        {"reaction with blank key",
         [](const WpApiService &a) { runSync(a.toggleMessengerMessageReaction(10, 51, "🐉", "  ")); }, "POST",
         messenger("/messages/51/reactions"), "", R"({"emoji":"🐉"})"},
        {"GIFs, empty query", [](const WpApiService &a) { runSync(a.searchKlipyGifs(QString())); }, "GET",
         "/wp-json/zentrovia/v1/member/klipy/search", "q=&type=gif&limit=24&context=messenger", ""},
        {"GIFs, query unchanged",
         [](const WpApiService &a) { runSync(a.searchKlipyGifs(" chat & mignon ")); }, "GET",
         "/wp-json/zentrovia/v1/member/klipy/search", "q= chat & mignon &type=gif&limit=24&context=messenger",
         ""},
    };
    // The rows run in sequence on the same site, so their effects add up: the pin is undone by the
    // unpin, and the two reactions both stay on message 51.
    expectRequests(*site, api, cases);

    const MessengerSiteState::Message *row = state().message(51);
    EXPECT_FALSE(row->pinned);
    ASSERT_EQ(row->reactions.size(), 2);
    // The key was passed as " thumbsup " and is stored without its blanks.
    EXPECT_EQ(row->reactions[0].key, QStringLiteral("thumbsup"));
}

TEST_F(MessageRoutesTest, ChannelRepliesReachTheCallerAsRecords) {
    const ChannelMessagePage channel = runSync(api.fetchMessengerChannelMessages(10));
    EXPECT_EQ(channel.canPin, std::optional<bool>(true));
    ASSERT_EQ(channel.messages.size(), 3);
    EXPECT_EQ(channel.messages[0].id, 50);
    EXPECT_EQ(channel.messages[0].displayName, QStringLiteral("Camille Laurent"));
    ASSERT_EQ(channel.pinned.size(), 1);
    // A pinned message is listed as a complete record, equal to the one in the page, and not just
    // as an id.
    EXPECT_EQ(channel.pinned[0], channel.messages[0]);

    const std::optional<ChannelMessage> sent =
        runSync(api.sendMessengerChannelMessage(10, QStringLiteral("On se retrouve à 20 h ?")));
    ASSERT_TRUE(sent);
    // The demo messages of this channel end at id 52, so a higher number shows that a new row was
    // made.
    EXPECT_GT(sent->id, 52);
    EXPECT_EQ(sent->content, QStringLiteral("On se retrouve à 20 h ?"));
    EXPECT_EQ(sent->displayName, QStringLiteral("Camille Laurent"));

    const std::optional<ChannelMessage> reacted =
        runSync(api.toggleMessengerMessageReaction(10, sent->id, "🔥", "fire"));
    ASSERT_TRUE(reacted);
    EXPECT_EQ(reacted->reactions,
              (QList<ChannelMessageReaction>{{QStringLiteral("🔥"), QStringLiteral("fire"), 1, true}}));

    const ChannelMessagePinChange pinned = runSync(api.setMessengerMessagePinned(10, sent->id, true));
    ASSERT_TRUE(pinned.message);
    EXPECT_TRUE(pinned.message->pinned);
    ASSERT_TRUE(pinned.pinned);
    // Two, because message 50 was already pinned in the demo data before this one joined it.
    EXPECT_EQ(pinned.pinned->size(), 2);

    // The shape of the reply is checked where it arrives; a reply without a row gives none.
    for (const char *notAnObject : {"[]", "\"messages\"", "null"}) {
        site->scriptOnce("GET", messenger("/channels/10/messages"), SiteReply::rawJson(notAnObject));
        EXPECT_APP_ERROR(runSync(api.fetchMessengerChannelMessages(10)), "Format messages salon invalide.");
    }
    // An empty object has the right shape and simply gives an empty page, unlike the three replies
    // above.
    site->scriptOnce("GET", messenger("/channels/10/messages"), SiteReply::rawJson("{}"));
    EXPECT_EQ(runSync(api.fetchMessengerChannelMessages(10)), ChannelMessagePage{});
    site->scriptOnce("GET", messenger("/channels/10/messages"), SiteReply::wpError(403, "x", "Salon privé."));
    EXPECT_APP_ERROR(runSync(api.fetchMessengerChannelMessages(10)), "Salon privé.");
    // A 204 has no body, yet the message counts as sent. An empty result therefore means success
    // without a row; failures arrive as exceptions.
    site->scriptOnce("POST", messenger("/channels/10/messages"), SiteReply::empty(204));
    EXPECT_FALSE(runSync(api.sendMessengerChannelMessage(10, "x")).has_value());
    // Here the row is a text instead of an object, which is treated like no row at all.
    site->scriptOnce("POST", messenger("/channels/10/messages"),
                     SiteReply::json(QJsonObject{{"message_row", "51"}}, 201));
    EXPECT_FALSE(runSync(api.sendMessengerChannelMessage(10, "x")).has_value());
}

// Records passed inline or by default inside co_await, as the screens will write them (GCC 12 once
// destroyed such arguments twice; the sanitizer build catches a regression).
TEST_F(MessageRoutesTest, RecordsPassedInlineToAwaitedCallsSurvive) {
    // The lambda captures nothing and takes the client by reference, so the coroutine refers to
    // nothing but api, which outlives the runSync below.
    auto flow = [](const WpApiService &a) -> QCoro::Task<QString> {
        const std::optional<ChannelMessage> sent =
            co_await a.sendMessengerChannelMessage(10, QStringLiteral("Salut"));
        // The record is a temporary whose texts must stay alive while the coroutine is suspended;
        // a wrong destruction would damage them before or after the request.
        const std::optional<MessengerChannel> channel = co_await a.createMessengerChannel(
            {1, QStringLiteral("captures"), QStringLiteral("text"), QStringLiteral("photo"), 0});
        co_await a.updateMessengerChannel(
            {1, channel ? channel->id : 0, QStringLiteral("captures-d-ecran"), QStringLiteral("photo")});
        co_await a.updateMessengerServer(1, {});
        co_await a.heartbeatVoice(WpApiService::VoiceRoomAddress::channel(12), {.muted = true});
        // Returned after four further awaits, so the text from the first reply must have survived
        // all of them.
        co_return sent ? sent->content : QString();
    };
    site->script("POST", messenger("/channels/12/voice/heartbeat"), SiteReply::rawJson("{}"));
    EXPECT_EQ(runSync(flow(api)), QStringLiteral("Salut"));
    // The channel created last carries the name from the update, which shows that both inline
    // records reached the site intact.
    EXPECT_EQ(state().channels.last().name, QStringLiteral("captures-d-ecran"));
}

// Pins and reactions first try a route of their own. If that answers 404, the same request is
// repeated once as an "action" posted to the channel's messages. When there is no channel to post
// to, or the site calls the message invalid, the caller gets the hint about the plugin; other
// failures keep the site's text.
TEST_F(MessageRoutesTest, PinsAndReactionsFallBackToTheChannelWhenTheirRouteIsMissing) {
    // The optional replies choose between a scripted answer and the site's own route. An empty
    // fallbackBody is itself an expectation: the channel route must not be called.
    struct Case {
        const char *name;
        bool reaction;
        QString key;
        qint64 channelId;
        std::optional<SiteReply> directReply;   // none: the stand-in's own route
        std::optional<SiteReply> fallbackReply; // none: the stand-in's own route
        QByteArray fallbackBody;                // empty: no fallback is sent
        QString error;                          // empty: succeeds
    };
    const SiteReply noRoute = SiteReply::wpError(404, "rest_no_route", "Aucune route correspondante.");
    const QString host = QStringLiteral("127.0.0.1");
    // Take the row for channel 5: the direct route says 404, the fallback is posted with message
    // 52, its reply "Message invalide pour ce salon." turns into the hint. With channel 0 there is
    // nowhere to fall back to, so the hint comes at once. A 400 with "Message invalide." also
    // gives the hint, but without a second request.
    const QList<Case> cases = {
        {"pin succeeds directly", false, {}, 10, std::nullopt, std::nullopt, {}, {}},
        {"pin without route",
         false,
         {},
         10,
         noRoute,
         std::nullopt,
         R"({"action":"pin","message_id":52,"pinned":true})",
         {}},
        {"reaction without route",
         true,
         " joy ",
         10,
         noRoute,
         std::nullopt,
         R"({"action":"react","message_id":52,"emoji":"😂","key":"joy"})",
         {}},
        {"reaction with blank key",
         true,
         "  ",
         10,
         noRoute,
         std::nullopt,
         R"({"action":"react","message_id":52,"emoji":"😂"})",
         {}},
        {"404 with no channel: the hint at once",
         false,
         {},
         0,
         SiteReply::text(R"({"code":"x","status":"404"})", "application/json", 404),
         std::nullopt,
         {},
         hint(host)},
        {"not found, fallback to channel 5 says message invalide",
         false,
         {},
         5,
         SiteReply::wpError(404, "x", "Message not found"),
         SiteReply::wpError(400, "x", "Message invalide pour ce salon."),
         R"({"action":"pin","message_id":52,"pinned":true})",
         hint(host)},
        {"introuvable falls back",
         true,
         "",
         10,
         SiteReply::wpError(404, "x", "Route introuvable"),
         std::nullopt,
         R"({"action":"react","message_id":52,"emoji":"😂"})",
         {}},
        {"message invalide alone: no fallback, the hint",
         false,
         {},
         10,
         SiteReply::wpError(400, "x", "Message invalide."),
         std::nullopt,
         {},
         hint(host)},
        {"another failure: its printed text",
         true,
         "",
         10,
         SiteReply::wpError(403, "x", "Seuls les membres peuvent réagir."),
         std::nullopt,
         {},
         "Seuls les membres peuvent réagir."},
        {"fallback fails otherwise: its printed text",
         false,
         {},
         10,
         noRoute,
         SiteReply::wpError(403, "x", "Action réservée."),
         R"({"action":"pin","message_id":52,"pinned":true})",
         "Action réservée."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Replies set with script() stay until cleared, so without this a row would inherit the
        // answers of the one before. The site's state is not reset: message 52 keeps its pin and
        // reactions between rows.
        site->clearRequests();
        site->clearScripts();
        const QString direct = messenger(c.reaction ? "/messages/52/reactions" : "/messages/52/pin");
        const QString fallback = messenger(QStringLiteral("/channels/%1/messages").arg(c.channelId));
        if (c.directReply)
            site->script("POST", direct, *c.directReply);
        if (c.fallbackReply)
            site->script("POST", fallback, *c.fallbackReply);
        // Brings both calls to one result type: a reaction returns the optional row itself, while
        // for a pin it is taken out of the change record.
        auto call = [&] {
            return c.reaction ? runSync(api.toggleMessengerMessageReaction(c.channelId, 52, "😂", c.key))
                              : runSync(api.setMessengerMessagePinned(c.channelId, 52, true)).message;
        };
        if (c.error.isEmpty()) {
            const std::optional<ChannelMessage> row = call();
            ASSERT_TRUE(row);
            EXPECT_EQ(row->id, 52);
        } else {
            EXPECT_APP_ERROR(call(), c.error);
        }
        const QList<SiteRequest> sent = site->requestsTo(fallback);
        if (c.fallbackBody.isEmpty()) {
            EXPECT_TRUE(sent.isEmpty());
        } else {
            // Exactly one, so the fallback is not tried again when it fails in its turn.
            ASSERT_EQ(sent.size(), 1);
            EXPECT_EQ(sent.first().body.toStdString(), c.fallbackBody.toStdString());
        }
    }
    site->clearScripts();
    // No row unpins the message, so the pin made by the successful rows is still there at the end.
    EXPECT_TRUE(state().message(52)->pinned);
}

// The choice is made on the text alone, ignoring case, so "Ressource INTROUVABLE" and the bare
// number in "Erreur 404" both give the hint. The English "Not Found" is not among the phrases and
// passes through unchanged, as does a refusal of access.
TEST_F(MessageRoutesTest, ExtrasHintNamesTheSiteHostForMissingFeatures) {
    const QString host = QStringLiteral("127.0.0.1");
    const std::pair<QString, QString> cases[] = {
        {"Aucune route correspondante.", hint(host)},
        {"NO ROUTE", hint(host)},
        {"rest_no_route", hint(host)},
        {"Message Invalide", hint(host)},
        {"Erreur 404", hint(host)},
        {"Ressource INTROUVABLE", hint(host)},
        {"Not Found", "Not Found"},
        {"Accès Refusé", "Accès Refusé"},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(T::messengerExtrasHint(text).toStdString(), expected.toStdString()) << text.toStdString();
}

// The name sent is what follows the last separator, be it a slash or a backslash, so the user's
// folders do not travel with the file.
TEST_F(MessageRoutesTest, ChannelUploadsNameTheFileByItsOwnNameOnly) {
    // The length is given because the data contains zero bytes, at which a plain C string would
    // end: 4 + 4 + 8 bytes of header and 6 more make 22. The closing line break, dashes and line
    // break resemble the start of a multipart boundary and must still arrive as content.
    const QByteArray wav("RIFF\0\0\0\0WAVEfmt \r\n--\r\n", 22);
    // The literal is split after \x18 because a hexadecimal escape takes in all hex digits that
    // follow, and the "f" of "ftyp" is one.
    const QByteArray mp4("\0\0\0\x18"
                         "ftypmp42\r\n--\r\n\0",
                         19);
    // The rows below that begin with "Temp/" write into this folder.
    QDir(tempDir.path()).mkpath("Temp");
    struct Case {
        const char *name;
        QString relativePath; // inside the temporary folder; a backslash is a plain character here
        bool video;
        QByteArray fileName;
    };
    // "Temp/AppData\clip final.mp4" is cut at the backslash and gives "clip final.mp4". A name
    // that ends in a backslash leaves nothing after the cut, so a default takes its place:
    // clip.mp4 for video, voice.wav for audio.
    const QList<Case> cases = {
        {"forward slashes", "Temp/zvr-voice-1.wav", false, "zvr-voice-1.wav"},
        {"Windows separators", "Users\\camille\\AppData\\Local\\Temp\\zvr-voice-2.wav", false,
         "zvr-voice-2.wav"},
        {"mixed separators", "Temp/AppData\\clip final.mp4", true, "clip final.mp4"},
        {"trailing backslash: default video name", "dossier\\", true, "clip.mp4"},
        {"trailing backslash: default audio name", "micro\\", false, "voice.wav"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        site->clearRequests();
        const QByteArray content = c.video ? mp4 : wav;
        const QString path = writeFile(c.relativePath, content);
        const UploadedChannelFile file = c.video ? runSync(api.uploadMessengerChannelVideo(10, path))
                                                 : runSync(api.uploadMessengerChannelAudio(10, path));
        const SiteRequest r = lastRequest();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, messenger(c.video ? "/channels/10/video" : "/channels/10/audio"));
        EXPECT_TRUE(r.header("content-type").startsWith("multipart/form-data; boundary="));
        EXPECT_TRUE(r.header("cookie").contains(SiteAccounts::kLoginCookie.toUtf8()));
        ASSERT_EQ(r.parts.size(), 1);
        EXPECT_EQ(r.parts[0].name, c.video ? "video" : "audio");
        EXPECT_EQ(r.parts[0].fileName.toStdString(), c.fileName.toStdString());
        // The type stays the general one whatever the extension says.
        EXPECT_EQ(r.parts[0].contentType, "application/octet-stream");
        EXPECT_EQ(r.parts[0].data, content);
        // Looks through the whole body, not just the file name, for the local folder.
        EXPECT_FALSE(r.body.contains(tempDir.path().toUtf8()));
        EXPECT_GT(file.attachmentId, 0);
        EXPECT_TRUE(file.url.startsWith(site->origin() + "/wp-content/uploads/zvr/"))
            << file.url.toStdString();
    }

    // What was uploaded can be fetched back from the URL the site gave.
    const UploadedChannelFile file = runSync(api.uploadMessengerChannelAudio(10, writeFile("note.wav", wav)));
    // Removes the origin and takes the last part of the path, which is the key under which the
    // site stored the upload.
    const QString uploaded = file.url.mid(site->origin().size());
    EXPECT_EQ(state().uploads.value(uploaded.section('/', -1)).data, wav);
}

TEST_F(MessageRoutesTest, ChannelUploadReplies) {
    // Twelve bytes with an MP4 start are enough to pass the check made before sending, so the
    // cases below really reach the scripted replies.
    const QString path = writeFile("clip.mp4", QByteArray("\0\0\0\x18"
                                                          "ftypisom",
                                                          12));
    const QString route = messenger("/channels/10/video");
    struct Case {
        const char *name;
        SiteReply reply;
        QString error;
        UploadedChannelFile result;
    };
    // HTTP failures are prefixed with "Upload impossible" and the status, followed by the site's
    // message or the general text. In a successful reply the address is required and trimmed,
    // whereas the attachment id may be missing, giving 0, or be text: "42" gives 42.
    const QList<Case> cases = {
        {"500",
         SiteReply::text("Erreur serveur", "text/plain", 500),
         "Upload impossible (500): Le site est indisponible (500). Réessayez plus tard.",
         {}},
        {"413 JSON", SiteReply::wpError(413, "x", "Trop gros"), "Upload impossible (413): Trop gros", {}},
        {"list", SiteReply::rawJson("[]"), "Réponse upload invalide.", {}},
        {"blank url",
         SiteReply::rawJson(R"({"url":"   ","attachment_id":3})"),
         "URL média manquante après upload.",
         {}},
        {"no url", SiteReply::rawJson(R"({"attachment_id":3})"), "URL média manquante après upload.", {}},
        {"no attachment id", SiteReply::rawJson(R"({"url":" http://s/v.mp4 "})"), {}, {0, "http://s/v.mp4"}},
        {"attachment id as text",
         SiteReply::rawJson(R"({"url":"http://s/v.mp4","attachment_id":"42"})"),
         {},
         {42, "http://s/v.mp4"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        site->scriptOnce("POST", route, c.reply);
        if (c.error.isEmpty()) {
            EXPECT_EQ(runSync(api.uploadMessengerChannelVideo(10, path)), c.result);
        } else {
            EXPECT_APP_ERROR(runSync(api.uploadMessengerChannelVideo(10, path)), c.error);
        }
    }
    site->scriptOnce("POST", route, SiteReply::text("pas du JSON", "text/plain", 200));
    // Caught by hand because the point is the kind of the error and not its wording; the line
    // after the call is reached just when nothing was thrown.
    try {
        runSync(api.uploadMessengerChannelVideo(10, path));
        ADD_FAILURE() << "a reply that is no JSON passed";
    } catch (const AppError &e) {
        EXPECT_EQ(e.kind(), AppError::Kind::Format);
    }
}

TEST_F(MessageRoutesTest, ChatImageUpload) {
    // These eight bytes are the PNG signature, with no image behind it; the check before sending
    // asks for no more.
    const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    const QString path = writeFile("Capture d’écran.png", png);
    const UploadedChatImage image = runSync(api.uploadChatImage(path));
    const SiteRequest r = lastRequest();
    EXPECT_EQ(r.path, SiteRoutePrefix::kCommunity + QStringLiteral("/upload-media"));
    ASSERT_EQ(r.parts.size(), 1);
    EXPECT_EQ(r.parts[0].name, "image");
    EXPECT_EQ(QString::fromUtf8(r.parts[0].fileName), QStringLiteral("Capture d’écran.png"));
    EXPECT_EQ(r.parts[0].contentType, "application/octet-stream");
    EXPECT_EQ(r.parts[0].data, png);
    EXPECT_GT(image.attachmentId, 0);
    EXPECT_EQ(image.url, image.rawUrl);

    runSync(api.uploadChatImage(writeFile("Images\\Photos\\chat.png", png)));
    EXPECT_EQ(lastRequest().parts.value(0).fileName, "chat.png");

    // Quotes, CR and LF in a file name would end its parameter and start headers of their own:
    // they leave percent-encoded, as browsers write them.
    runSync(api.uploadChatImage(writeFile("a\"b\r\nX-Injecte: oui\r\n\r\nx.png", png)));
    const SiteRequest injected = lastRequest();
    ASSERT_EQ(injected.parts.size(), 1);
    // The quote becomes %22 and each CR LF pair %0D%0A, while the colon and the blank stay as they
    // are.
    EXPECT_EQ(injected.parts[0].fileName, "a%22b%0D%0AX-Injecte: oui%0D%0A%0D%0Ax.png");
    EXPECT_EQ(injected.parts[0].contentType, "application/octet-stream");
    // A third header here would mean that "X-Injecte" had broken out of the file name.
    EXPECT_EQ(injected.parts[0].headers.size(), 2);
    EXPECT_EQ(injected.parts[0].data, png);

    const QString route = SiteRoutePrefix::kCommunity + QStringLiteral("/upload-media");
    // A reply naming another host, to tell the two addresses apart: rawUrl is merely trimmed, url
    // gets the configured origin, and the id 7.8 is cut to 7.
    site->scriptOnce(
        "POST", route,
        SiteReply::rawJson(
            R"({"url":" http://zentrovia.local/wp-content/uploads/chat.png ","attachment_id":7.8})"));
    const UploadedChatImage remapped = runSync(api.uploadChatImage(path));
    EXPECT_EQ(remapped.attachmentId, 7);
    EXPECT_EQ(remapped.rawUrl, QStringLiteral("http://zentrovia.local/wp-content/uploads/chat.png"));
    EXPECT_EQ(remapped.url, site->origin() + "/wp-content/uploads/chat.png");

    site->scriptOnce("POST", route, SiteReply::rawJson(R"({"url":"http://zentrovia.local/a.png"})"));
    // This variant uses the same route but returns just the address, already moved to the
    // configured origin.
    EXPECT_EQ(runSync(api.uploadCommunityImage(path)), site->origin() + "/a.png");

    // The plain-text 413 is not quoted; a general sentence about the size replaces it. A null and
    // a blank address are treated alike.
    const std::pair<SiteReply, QString> failures[] = {
        {SiteReply::text("trop gros", "text/plain", 413),
         "Upload image impossible (413): Le fichier est trop lourd pour le site."},
        {SiteReply::rawJson(R"("ok")"), "Réponse upload invalide."},
        {SiteReply::rawJson(R"({"url":null})"), "URL image manquante après upload."},
        {SiteReply::rawJson(R"({"url":"  "})"), "URL image manquante après upload."},
    };
    for (const auto &[reply, error] : failures) {
        site->scriptOnce("POST", route, reply);
        EXPECT_APP_ERROR(runSync(api.uploadChatImage(path)), error);
        // Queued a second time because the first call has used up the reply, and both calls must
        // judge it in the same way.
        site->scriptOnce("POST", route, reply);
        EXPECT_APP_ERROR(runSync(api.uploadCommunityImage(path)), error);
    }

    // Clears the earlier uploads so that the empty list below proves that a missing file fails
    // before any request. The error gives the file's name without its folder.
    site->clearRequests();
    EXPECT_APP_ERROR(runSync(api.uploadChatImage(tempDir.filePath("absente.png"))),
                     "Fichier illisible : absente.png");
    EXPECT_TRUE(site->requests().isEmpty());
}

// Every upload route checks the file by its first bytes and its size before anything leaves.
TEST_F(MessageRoutesTest, AnUploadNotOfItsKindOrTooLargeFailsBeforeSending) {
    // Writes the leading bytes that decide the file's kind, then stretches the file to the wanted
    // size. The check in here is an EXPECT because an ASSERT returns without a value, which a
    // lambda returning a path does not allow.
    const auto sized = [this](const QString &name, const QByteArray &head, qint64 size) {
        const QString path = writeFile(name, head);
        QFile file(path);
        EXPECT_TRUE(file.resize(size)); // sparse: no need to write the bytes
        return path;
    };
    const QByteArray jpeg("\xFF\xD8\xFF\xE0", 4);
    const QByteArray wav("RIFF\0\0\0\0WAVEfmt ", 16);
    const QByteArray mp4("\0\0\0\x18"
                         "ftypmp42",
                         12);
    struct Case {
        const char *name;
        // Gives the three upload calls one signature; their different results are dropped, since
        // the cases below look at the error alone.
        std::function<QCoro::Task<>(const QString &)> upload;
        QString path;
        QString error;
    };
    // These coroutines read the captured this from the lambda object after they are resumed, so
    // that object must outlive the call. It does: the cases hold copies until the end of the test.
    const auto image = [this](const QString &path) -> QCoro::Task<> { co_await api.uploadChatImage(path); };
    const auto audio = [this](const QString &path) -> QCoro::Task<> {
        co_await api.uploadMessengerChannelAudio(10, path);
    };
    const auto video = [this](const QString &path) -> QCoro::Task<> {
        co_await api.uploadMessengerChannelVideo(10, path);
    };
    // Extensions do not help: a WAV named .jpg is refused as an image, and "moov" where "ftyp" is
    // expected is refused as audio. The size cases lie one byte past their limit. The 48 Mo file
    // is below the video limit, so what stops it is its content.
    const QList<Case> cases = {
        {"a document as an image", image, writeFile("rapport.png", "%PDF-1.7 …"),
         "Ce fichier n’est pas une image."},
        {"a sound as an image", image, writeFile("son.jpg", wav), "Ce fichier n’est pas une image."},
        {"an image past 10 Mo", image, sized("grande.jpg", jpeg, UploadRules::kMaxImageBytes + 1),
         "Image trop volumineuse (10 Mo au plus)."},
        {"an empty image", image, writeFile("vide.png", {}), "Fichier image vide."},
        {"a missing file", image, tempDir.filePath("absent.png"), "Fichier illisible : absent.png"},
        {"a video as a voice message", audio, writeFile("voix.wav", mp4.left(4) + "moov"),
         "Ce fichier n’est pas un enregistrement audio."},
        {"a voice message past 20 Mo", audio, sized("long.wav", wav, UploadRules::kMaxAudioBytes + 1),
         "Enregistrement trop volumineux (20 Mo au plus)."},
        {"48 Mo of anything as a video", video, sized("film.mp4", "données", 48 * 1024 * 1024),
         "Ce fichier n’est pas une vidéo."},
        {"a video past 64 Mo", video, sized("film2.mp4", mp4, UploadRules::kMaxVideoBytes + 1),
         "Vidéo trop volumineuse (64 Mo au plus)."},
    };
    site->clearRequests();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_APP_ERROR(runSync(c.upload(c.path)), c.error);
    }
    // Checked once after the loop: none of the nine refusals let a request out.
    EXPECT_TRUE(site->requests().isEmpty());

    // At the limit a file goes, read from disk as it is sent, and arrives whole.
    const QString atLimit = sized("limite.jpg", jpeg, UploadRules::kMaxImageBytes);
    {
        // The inner block closes the file, and so writes out its buffer, before the upload opens
        // it.
        QFile file(atLimit);
        // ReadWrite keeps the existing bytes; opening with WriteOnly would empty the file first.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The four characters of "fin!" fill the last four bytes, so the size stays at the limit.
        ASSERT_TRUE(file.seek(UploadRules::kMaxImageBytes - 4));
        file.write("fin!");
    }
    runSync(api.uploadChatImage(atLimit));
    const SiteRequest r = lastRequest();
    ASSERT_EQ(r.parts.size(), 1);
    EXPECT_EQ(r.parts[0].data.size(), UploadRules::kMaxImageBytes);
    // Start and end are both compared, so a transfer that was cut short or began at the wrong
    // place would show.
    EXPECT_TRUE(r.parts[0].data.startsWith(jpeg));
    EXPECT_TRUE(r.parts[0].data.endsWith("fin!"));
}

TEST_F(MessageRoutesTest, GifSearchReplies) {
    const QString route = SiteRoutePrefix::kMember + QStringLiteral("/klipy/search");
    struct Case {
        const char *name;
        QByteArray reply;
        int count;     // results when it succeeds
        QString error; // empty: succeeds
    };
    // A list of items is taken even when empty, and an error beside it is then ignored. Without
    // such a list, the error text is shown trimmed, and a blank or missing one simply means no
    // results. A root that is no object also gives no results, but one wrong entry in a real list
    // fails the whole reply.
    const QList<Case> cases = {
        {"items", R"({"items":[{"url":"http://g/1.gif"},{"preview_url":"http://g/2.gif"}]})", 2, {}},
        {"not an object", R"([{"url":"http://g/1.gif"}])", 0, {}},
        {"a wrong entry", R"({"items":[{"url":"http://g/1.gif"},3]})", 0, "Format résultats GIF invalide."},
        {"error without items", R"({"error":"  Clé KLIPY absente. "})", 0, "Clé KLIPY absente."},
        {"items win over error", R"({"items":[],"error":"ignoré"})", 0, {}},
        {"items not a list, blank error", R"({"items":{"url":"x"},"error":"  "})", 0, {}},
        {"nothing", R"({})", 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        site->scriptOnce("GET", route, SiteReply::rawJson(c.reply));
        if (c.error.isEmpty()) {
            EXPECT_EQ(runSync(api.searchKlipyGifs("chat")).size(), c.count);
        } else {
            EXPECT_APP_ERROR(runSync(api.searchKlipyGifs("chat")), c.error);
        }
    }
    site->scriptOnce("GET", route, SiteReply::wpError(502, "x", "Service GIF indisponible."));
    EXPECT_APP_ERROR(runSync(api.searchKlipyGifs("chat")), "Service GIF indisponible.");

    site->scriptOnce(
        "GET", route,
        SiteReply::rawJson(
            R"({"items":[{"url":"http://g/1.gif","preview_url":"http://g/p.gif"},{"preview_url":"http://g/2.gif"}]})"));
    const QList<GifSearchItem> items = runSync(api.searchKlipyGifs("chat"));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].url(), QStringLiteral("http://g/1.gif"));
    EXPECT_EQ(items[0].previewUrl(), QStringLiteral("http://g/p.gif"));
    // An item with just a preview keeps an empty address; the preview is not put in its place.
    EXPECT_EQ(items[1].url(), QString());

    // The query leaves unchanged, blanks and ampersand included.
    runSync(api.searchKlipyGifs(" chat & mignon "));
    EXPECT_EQ(lastRequest().queryValue("q"), QStringLiteral(" chat & mignon "));
    EXPECT_EQ(lastRequest().queryValue("type"), QStringLiteral("gif"));

    // The stand-in's proxy filters its demo GIFs and serves them.
    const QList<GifSearchItem> cats = runSync(api.searchKlipyGifs("mignon"));
    ASSERT_EQ(cats.size(), 1);
    EXPECT_TRUE(cats[0].url().endsWith("/chat.gif"));
    EXPECT_EQ(runSync(api.searchKlipyGifs("")).size(), 8);
}

} // namespace
