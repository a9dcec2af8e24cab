#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

/// A related article on a game page. Title and excerpt are kept as received (HTML included).
struct GameArticlePreview {
    qint64 id = 0;
    QString title;
    QString excerpt;
    QString date;
    std::optional<QString> imageUrl; ///< remapped

    /// Reads one entry of a game's `latest_articles`. Throws AppError when `id` is not an integer or
    /// `image_url` is not a text.
    static GameArticlePreview fromJson(const QJsonObject &json);

    bool operator==(const GameArticlePreview &) const = default;
};

/// A game sheet of the site's game routes.
struct Game {
    qint64 id = 0;
    QString name;
    QString description;              ///< HTML as received; the game page renders it
    QString releaseDate;              ///< as received
    std::optional<QString> imageUrl;  ///< remapped
    std::optional<QString> pegiLabel; ///< as received
    std::optional<QString> pegiImage; ///< remapped
    QStringList genres;
    QStringList developers;
    QStringList platforms;
    qint64 articleCount = 0;
    QList<GameArticlePreview> latestArticles;
    QStringList mediaGallery; ///< remapped image URLs
    qint64 readerReviewsCount = 0;
    double readerReviewsAverage = 0;
    QList<QJsonObject> latestUserReviews; ///< reader reviews as the site sends them

    /// The game object as received, for the keys the record does not hold.
    QJsonObject raw;

    /// Reads a game object. Throws AppError when `id` is not an integer or `image_url`, `pegi_label`
    /// or `pegi_image` is not a text.
    static Game fromJson(const QJsonObject &json);

    /// Rewrites the local-development origin of a media URL; nothing or a blank text stays as it is.
    static std::optional<QString> remapMediaHost(const std::optional<QString> &url);

    /// Every field compared: a list model reports a game whose sheet changed.
    bool operator==(const Game &) const = default;
};
