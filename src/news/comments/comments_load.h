#pragma once

#include "models/article_comment.h"
#include "widgets/load_failure.h"
#include "widgets/load_state.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <functional>
#include <optional>

class WpApiService;

/// One load of an article's comments, started by the article page and handed to its comments panel:
/// pending until the site answers, then the comments or the failure. A reload is a new load.
class CommentsLoad : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the article page")
    Q_PROPERTY(LoadState::Value status READ status NOTIFY finished)
    /// The failure's text as the member reads it; empty unless failed.
    Q_PROPERTY(QString error READ error NOTIFY finished)
    /// The site's count of the approved comments (X-WP-Total), else the number loaded; 0 while
    /// pending and after a failure.
    Q_PROPERTY(int count READ count NOTIFY finished)
    /// The failure, for the sign-in action of a site that lets only members read the comments.
    Q_PROPERTY(LoadFailure *failure READ failure CONSTANT)
public:
    /// Starts the load at once; the load lives as a child of `parent`. `reload`, when given, makes
    /// the page's new load once a member signs in after a failure that asked for it.
    static CommentsLoad *start(const WpApiService &api, qint64 postId, QObject *parent,
                               std::function<void()> reload = {});

    LoadState::Value status() const { return m_status; }
    QString error() const { return m_error; }
    int count() const { return m_total.value_or(int(m_comments.size())); }
    /// The comments as the site gave them (oldest first).
    const QList<ArticleComment> &comments() const { return m_comments; }
    LoadFailure *failure() const { return m_failure; }

signals:
    void finished();

private:
    CommentsLoad(QObject *parent, std::function<void()> reload)
        : QObject(parent), m_failure(new LoadFailure(std::move(reload), this)) {}
    QCoro::Task<> run(WpApiService api, qint64 postId);

    LoadState::Value m_status = LoadState::Loading;
    QString m_error;
    QList<ArticleComment> m_comments;
    std::optional<int> m_total;
    LoadFailure *m_failure;
};
