#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

/// Opens members' public profile pages.
class PublicProfileScreen {
public:
    /// Pushes the public profile page of that member (`username`, when present, goes to the site
    /// with the request) and completes when the page has closed. `context` is the calling view.
    static QCoro::Task<> open(QObject *context, qint64 userId,
                              std::optional<QString> username = std::nullopt);
};
