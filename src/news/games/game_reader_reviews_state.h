#pragma once

#include "models/game_rules.h"
#include "news/site_api.h"
#include "widgets/load_failure.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>

/// The reader reviews shown, in load order.
class ReaderReviewListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the reader reviews' state")
public:
    enum Role {
        TitleRole = Qt::UserRole + 1, ///< the title, or "Avis membre"
        RatingTextRole,               ///< "8.0/10", empty without a rating above 0
        BylineRole,                   ///< "par … · 2026-03-12", empty without author and date
        TextRole
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void append(const QList<GameRules::ReaderReview> &reviews);
    void clear();

private:
    QList<GameRules::ReaderReview> m_reviews;
};

/// The state of a game's reader-reviews list: pages of ten loaded in turn as the list nears its end,
/// in the order "recent" or "rating". Each load carries the generation of the order it was asked
/// in: a change of order sets the pending page aside and asks page 1 of the new order at once.
/// A failed page is shown (the list's end, or the whole page when nothing is listed) with a retry.
class GameReaderReviewsState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(double gameId READ gameIdNumber WRITE setGameId NOTIFY gameChanged)
    Q_PROPERTY(QString gameName READ gameName WRITE setGameName NOTIFY gameChanged)
    /// "Avis lecteurs · " and the game's name.
    Q_PROPERTY(QString title READ title NOTIFY gameChanged)
    Q_PROPERTY(ReaderReviewListModel *reviews READ reviews CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    /// Pages remain to be asked.
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    /// The last page asked failed (cleared by the next ask).
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    /// The failure's printed form.
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    /// That failure, for the sign-in action of a site that lets only members read the reviews.
    Q_PROPERTY(LoadFailure *pageFailure READ pageFailure CONSTANT)
    Q_PROPERTY(QString sort READ sort NOTIFY changed)
public:
    /// The list asks for the next page within this distance of its end.
    static constexpr qreal kLoadAheadPx = 180;

    explicit GameReaderReviewsState(QObject *parent = nullptr);

    qint64 gameId() const { return m_gameId; }
    double gameIdNumber() const { return double(m_gameId); }
    void setGameId(double id);
    QString gameName() const { return m_gameName; }
    void setGameName(const QString &name);
    QString title() const { return QStringLiteral("Avis lecteurs · ") + m_gameName; }
    ReaderReviewListModel *reviews() const { return m_reviews; }
    int count() const { return m_reviews->rowCount(); }
    bool loading() const { return m_loading; }
    bool hasMore() const { return m_page <= m_totalPages; }
    bool failed() const { return !m_failure.isEmpty(); }
    QString failureText() const { return m_failure; }
    LoadFailure *pageFailure() const { return m_pageFailure; }
    QString sort() const { return m_sort; }
    int nextPage() const { return m_page; }
    int totalPages() const { return m_totalPages; }

    /// The next page, when none is loading and pages remain.
    Q_INVOKABLE void loadMore();
    /// The same, completing when that load has ended (at once when nothing was asked).
    QCoro::Task<> loadMoreFlow();
    /// The sort menu: another order empties the list and asks its page 1; the same one does nothing.
    Q_INVOKABLE void changeSort(const QString &sort);
    QCoro::Task<> changeSortFlow(QString sort);
    /// A change of the list's scroll position: the next page when the offset is within 180 px of the
    /// largest one.
    Q_INVOKABLE void scrolled(qreal offset, qreal maxOffset);
    /// The list's content or height changed: the next page while the list does not fill its view
    /// (a short first page gives no scroll); a failed page waits for a scroll or the retry button.
    Q_INVOKABLE void laidOut(qreal contentHeight, qreal viewHeight);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void gameChanged();
    void changed();

private:
    qint64 m_gameId = 0;
    QString m_gameName;
    SiteApi *m_api = nullptr;
    ReaderReviewListModel *m_reviews = nullptr;
    LoadFailure *m_pageFailure = nullptr;
    bool m_loading = false;
    int m_page = 1;
    int m_totalPages = 1;
    QString m_sort = QStringLiteral("recent");
    QString m_failure;
    int m_generation = 0;
    bool m_started = false;
};
