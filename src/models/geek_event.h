#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

/// An event of the site's agenda, with the day and month labels of its date badge.
struct GeekEvent {
    qint64 id = 0;
    QString title;
    QString permalink; ///< remapped
    QString imageUrl;  ///< the thumbnail, else the featured image; remapped
    QString start;     ///< the start date-time as the agenda sends it
    QString placeLabel;
    QString eventFormat = QStringLiteral("irl"); ///< "irl", "online" or "hybrid"
    QString categoryName;
    QString priceLabel;
    bool isFree = false;

    /// Reads an event of the agenda route. Throws AppError when `id` is not a number.
    static GeekEvent fromJson(const QJsonObject &json);

    /// `start` read as an ISO 8601 date-time (a blank may stand for the "T"; local time when no zone
    /// is named); nothing when it is empty or does not parse.
    std::optional<QDateTime> startDate() const;
    /// The day of the month of the start in two digits ("07"); empty without a start date.
    QString dayLabel() const;
    /// The French abbreviation of the start's month ("MAR", "AOÛ"); empty without a start date.
    QString monthLabel() const;

    /// Rewrites the local-development origin of a URL; the empty text stays empty.
    static QString remapUrl(const QString &url);

    bool operator==(const GeekEvent &) const = default;
};
