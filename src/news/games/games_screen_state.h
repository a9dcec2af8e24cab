#pragma once

#include "models/game.h"
#include "models/keyed_list_model.h"
#include "news/site_api.h"
#include "widgets/load_failure.h"
#include "widgets/load_state.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>

/// The games of the list, one row per game in the site's order.
class GamesListModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the games list's state")
public:
    enum Role {
        GameIdRole = Qt::UserRole + 1,
        NameRole,
        ReleaseLineRole, ///< "Sortie: …", empty without a date
        ImageUrlRole,
        GenresRole,      ///< the first three
        ArticleCountRole ///< "… article(s)"
    };

    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setGames(QList<Game> games);
    const QList<Game> &games() const { return m_games; }

private:
    QList<Game> m_games;
};

/// The state of the games list: every game of the site, loaded when the page is made and again on
/// each pull-to-refresh. A refresh replaces the pending load (its reply, if it still comes, is set
/// aside) and shows the spinner until the new one ends.
class GamesScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(LoadState::Value status READ status NOTIFY statusChanged)
    /// "Impossible de charger les jeux." and the failure's printed form, on two lines.
    Q_PROPERTY(QString failureText READ failureText NOTIFY statusChanged)
    /// The failed load's failure, for the sign-in action of a site that lets only members read.
    Q_PROPERTY(LoadFailure *failure READ failure CONSTANT)
    Q_PROPERTY(GamesListModel *games READ games CONSTANT)
public:
    explicit GamesScreenState(QObject *parent = nullptr);

    LoadState::Value status() const { return m_status; }
    QString failureText() const { return m_failureText; }
    LoadFailure *failure() const { return m_failure; }
    GamesListModel *games() const { return m_games; }

    /// Pull-to-refresh: a new load in place of the pending one.
    Q_INVOKABLE void refresh();
    /// The same, completing when that load has ended.
    QCoro::Task<> refreshFlow();
    /// A card's tap: the game's page, given the card's record.
    Q_INVOKABLE void openGame(int row);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void statusChanged();

private:
    void setStatus(LoadState::Value status, const QString &failure = {});

    SiteApi *m_api = nullptr;
    GamesListModel *m_games = nullptr;
    LoadState::Value m_status = LoadState::Loading;
    QString m_failureText;
    LoadFailure *m_failure;
    int m_generation = 0;
    bool m_started = false;
};
