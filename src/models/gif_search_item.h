#pragma once

#include <QJsonObject>
#include <QString>
#include <utility>

/// One result of the GIF search, the string-keyed object the site's proxy sends.
struct GifSearchItem {
    QJsonObject fields;

    GifSearchItem() = default;
    explicit GifSearchItem(QJsonObject object) : fields(std::move(object)) {}

    /// The GIF's URL ("" when missing).
    QString url() const;
    /// A preview URL ("" when missing); the pickers use it when `url` is missing.
    QString previewUrl() const;

    bool operator==(const GifSearchItem &other) const { return fields == other.fields; }
};
