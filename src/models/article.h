#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

/// A news post or review as read from the site. The first seven fields are always given; the others
/// default as shown (screens that build an Article themselves rely on those defaults).
struct Article {
    qint64 id = 0;
    QString title;                   ///< `title.rendered`, HTML stripped
    QString excerpt;                 ///< `excerpt.rendered`, HTML stripped
    QString content;                 ///< `content.rendered`, HTML stripped
    QString contentHtml;             ///< `content.rendered` as received
    QString date;                    ///< the site's local date-time text, as received
    std::optional<QString> imageUrl; ///< featured image, remapped

    QString postType = QStringLiteral("post");
    QString authorName;
    QString authorAvatarUrl;
    QString categoryName;
    std::optional<double> reviewRating;
    QString reviewVerdict;
    QString reviewPlatform;
    QString reviewPros;
    QString reviewCons;
    std::optional<double> reviewGameplay;
    std::optional<double> reviewTechnique;
    std::optional<double> reviewDa; ///< art direction
    std::optional<double> reviewLifespan;
    QString reviewProductType;
    /// The site's comment count; none when the site sends none (core WordPress does not).
    std::optional<qint64> commentCount;
    /// The body and excerpt are behind the post's password (`content.protected`): the site sends
    /// them empty, and only its web page asks for the password.
    bool isProtected = false;
    /// The post's web page (`link`), empty when the site gives none.
    QString link;
    /// A sticky post (`sticky` true): the site's front page shows it first.
    bool sticky = false;

    /// The post object as received, for the keys the record does not hold.
    QJsonObject raw;

    /// Reads a WordPress post or review fetched with `_embed`. Throws AppError when a value has a
    /// type the record does not accept (a missing or non-integer `id`, for one).
    static Article fromJson(const QJsonObject &json);

    /// Plain text of an HTML fragment (HTML5 parsing, entities decoded, no-break spaces made plain,
    /// trimmed).
    static QString stripHtml(const QString &html);
    /// Rewrites the local-development origin of a media URL; nothing stays nothing.
    static std::optional<QString> remapImageHost(const std::optional<QString> &url);
};
