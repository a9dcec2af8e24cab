/*
 * Builds game sheets and their article previews from the site's JSON. Keys fall into two groups:
 * ids and optional texts are type-checked and a wrong type throws, which abandons the record,
 * while plain texts, name lists, counts and the average are read leniently. Picture addresses pass
 * through remapMediaHost on the way in, so the fields hold addresses ready for display.
 */
#include "models/game.h"

#include "models/record_json.h"
#include "utils/json_utils.h"

#include <QJsonArray>

namespace {

// These two labels tell the type errors which kind of record the faulty key belongs to.
const QString kGame = QStringLiteral("jeu");
const QString kPreview = QStringLiteral("article du jeu");

qint64 integerOrZero(const QJsonObject &json, const QString &key, const QString &record) {
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return 0;
    // Missing and null have already left with 0, so only a value that is present can fail.
    // throwTypeError leaves by an exception, and intOf is reached for integers alone.
    if (!RecordJson::isInteger(value))
        RecordJson::throwTypeError(record, key);
    return Json::intOf(value);
}

QStringList nameList(const QJsonValue &value) {
    QStringList names;
    if (!value.isArray())
        return names;
    for (const QJsonValue &item : value.toArray()) {
        // Names are trimmed before the test, so " RPG ", "" and "Action" give "RPG" and "Action".
        // Order is kept and duplicates stay.
        const QString name = Json::textOf(item).trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

} // namespace

std::optional<QString> Game::remapMediaHost(const std::optional<QString> &url) {
    // A blank text comes back as it is, not as nullopt, so a caller that wants a usable address
    // still has to test for blank, as the gallery loop does.
    if (!url || url->trimmed().isEmpty())
        return url;
    return RecordJson::rewriteDevOrigin(*url);
}

GameArticlePreview GameArticlePreview::fromJson(const QJsonObject &json) {
    GameArticlePreview preview;
    preview.id = integerOrZero(json, QStringLiteral("id"), kPreview);
    preview.title = Json::text(json.value(QStringLiteral("title")));
    preview.excerpt = Json::text(json.value(QStringLiteral("excerpt")));
    preview.date = Json::text(json.value(QStringLiteral("date")));
    preview.imageUrl = Game::remapMediaHost(RecordJson::optionalText(json.value(QStringLiteral("image_url")),
                                                                     kPreview, QStringLiteral("image_url")));
    return preview;
}

Game Game::fromJson(const QJsonObject &json) {
    Game game;
    // Keeps the whole object next to the parsed fields. It takes part in operator==, so two games
    // differ even when the only change is in a key that no field holds.
    game.raw = json;
    game.id = integerOrZero(json, QStringLiteral("id"), kGame);
    game.name = Json::text(json.value(QStringLiteral("name")));
    game.description = Json::text(json.value(QStringLiteral("description")));
    game.releaseDate = Json::text(json.value(QStringLiteral("release_date")));
    game.imageUrl = remapMediaHost(RecordJson::optionalText(json.value(QStringLiteral("image_url")), kGame,
                                                            QStringLiteral("image_url")));
    game.pegiLabel = RecordJson::optionalText(json.value(QStringLiteral("pegi_label")), kGame,
                                              QStringLiteral("pegi_label"));
    game.pegiImage = remapMediaHost(RecordJson::optionalText(json.value(QStringLiteral("pegi_image")), kGame,
                                                             QStringLiteral("pegi_image")));
    game.genres = nameList(json.value(QStringLiteral("genres")));
    game.developers = nameList(json.value(QStringLiteral("developers")));
    game.platforms = nameList(json.value(QStringLiteral("platforms")));
    game.articleCount = Json::intOf(json.value(QStringLiteral("article_count")));
    game.readerReviewsCount = Json::intOf(json.value(QStringLiteral("reader_reviews_count")));
    game.readerReviewsAverage =
        RecordJson::realLenient(json.value(QStringLiteral("reader_reviews_average"))).value_or(0);

    const QJsonValue articles = json.value(QStringLiteral("latest_articles"));
    if (articles.isArray()) {
        for (const QJsonValue &entry : articles.toArray()) {
            // An entry that is not an object is skipped, but an object with a wrongly typed `id`
            // or `image_url` throws through this loop and fails the whole game.
            if (entry.isObject())
                game.latestArticles.append(GameArticlePreview::fromJson(entry.toObject()));
        }
    }

    const QJsonValue gallery = json.value(QStringLiteral("media_gallery"));
    if (gallery.isArray()) {
        for (const QJsonValue &entry : gallery.toArray()) {
            const QString url = remapMediaHost(Json::textOf(entry)).value_or(QString());
            // Tested after the remap, which lets blank text through, so the gallery gets no blank
            // address. The address itself is added untrimmed.
            if (!url.trimmed().isEmpty())
                game.mediaGallery.append(url);
        }
    }

    const QJsonValue reviews = json.value(QStringLiteral("latest_user_reviews"));
    if (reviews.isArray()) {
        for (const QJsonValue &entry : reviews.toArray()) {
            // Reviews are kept as objects with no check on their keys, so whoever reads them has
            // to handle a missing or wrongly typed one.
            if (entry.isObject())
                game.latestUserReviews.append(entry.toObject());
        }
    }
    return game;
}
