#pragma once

#include "news/site_api.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantMap>

/// The game id a review's extras name in `game_term_id`: an integer as it is, another number
/// truncated, otherwise its text form read as a decimal whole number (blanks around it allowed); 0
/// when that fails or the key is absent. An id above 0 designates the reviewed game.
qint64 parseGameTermId(const QJsonObject &extras);

/// The state of a review's reader-reviews section: what the review's extras say of the readers'
/// reviews of its game (read at each change of the extras), whether the member is signed in (asked
/// once, when the section is made), and the reader-review form with its submission through the
/// page's site handle. The page makes a new section for every load of the extras.
class ReaderReviewsSectionState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    /// The review extras reply (empty when there was none); QML hands it over as a map.
    Q_PROPERTY(QVariantMap extras READ extrasMap WRITE setExtrasMap NOTIFY extrasChanged)
    Q_PROPERTY(SiteApi *api READ api WRITE setApi NOTIFY apiChanged)
    Q_PROPERTY(int readerCount READ readerCount NOTIFY extrasChanged)
    Q_PROPERTY(double readerAverage READ readerAverage NOTIFY extrasChanged)
    Q_PROPERTY(QString readersUrl READ readersUrl NOTIFY extrasChanged)
    Q_PROPERTY(QString gameName READ gameName NOTIFY extrasChanged)
    Q_PROPERTY(double gameId READ gameIdNumber NOTIFY extrasChanged)
    /// "Moyenne 7.3/10 sur 4 avis." — or, without reviews, the sentence saying so.
    Q_PROPERTY(QString summary READ summary NOTIFY extrasChanged)
    Q_PROPERTY(bool hasReaderReviews READ hasReaderReviews NOTIFY extrasChanged)
    /// The button to the game's reader reviews: shown with a readers' address or a game, enabled with
    /// a game.
    Q_PROPERTY(bool showsGameButton READ showsGameButton NOTIFY extrasChanged)
    Q_PROPERTY(SessionState session READ session NOTIFY sessionChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY formChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY formChanged)
    /// The reader's rating, 0 to 10; 7.0 to start with.
    Q_PROPERTY(double rating READ rating WRITE setRating NOTIFY formChanged)
    /// The rating as the form shows it ("7.0").
    Q_PROPERTY(QString ratingText READ ratingText NOTIFY formChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
public:
    enum class SessionState { Unknown, SignedOut, SignedIn };
    Q_ENUM(SessionState)

    static constexpr double kDefaultRating = 7.0;

    explicit ReaderReviewsSectionState(QObject *parent = nullptr);

    QJsonObject extras() const { return m_extras; }
    void setExtras(const QJsonObject &extras);
    QVariantMap extrasMap() const { return m_extras.toVariantMap(); }
    void setExtrasMap(const QVariantMap &extras) { setExtras(QJsonObject::fromVariantMap(extras)); }
    SiteApi *api() const { return m_api; }
    void setApi(SiteApi *api);
    int readerCount() const;
    double readerAverage() const;
    QString readersUrl() const;
    QString gameName() const;
    qint64 gameId() const { return parseGameTermId(m_extras); }
    double gameIdNumber() const { return double(gameId()); }
    bool hasReaderReviews() const { return readerCount() != 0; }
    QString summary() const;
    bool showsGameButton() const { return !readersUrl().isEmpty() || gameId() > 0; }
    SessionState session() const { return m_session; }
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString text() const { return m_text; }
    void setText(const QString &text);
    double rating() const { return m_rating; }
    void setRating(double rating);
    QString ratingText() const;
    bool submitting() const { return m_submitting; }

    /// The form's button.
    Q_INVOKABLE void submit();
    /// The same, completing when the submission has ended (tests).
    QCoro::Task<> submitFlow();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void extrasChanged();
    void apiChanged();
    void sessionChanged();
    void formChanged();
    void submittingChanged();
    /// A reader review went out: the page loads the extras again.
    void reviewSubmitted();

private:
    QCoro::Task<> probeSession();
    const WpApiService &service() const;
    void setSubmitting(bool submitting);

    QJsonObject m_extras;
    QPointer<SiteApi> m_api;
    SiteApi *m_ownApi = nullptr;
    SessionState m_session = SessionState::Unknown;
    bool m_probed = false;
    QString m_title;
    QString m_text;
    double m_rating = kDefaultRating;
    bool m_submitting = false;
};
