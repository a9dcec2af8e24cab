#pragma once

#include "models/game.h"
#include "news/site_api.h"
#include "widgets/load_state.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariant>

/// The state of a game's page: the opener's game gives only its id; the page loads the game once,
/// when it is made, and shows the loaded record alone (nothing of the opener's).
class GameDetailScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    /// The opener's `Game` (one QVariant), set once before the page is complete.
    Q_PROPERTY(QVariant game READ game WRITE setGame NOTIFY gameChanged)
    Q_PROPERTY(LoadState::Value status READ status NOTIFY loaded)
    /// "Impossible de charger ce jeu." and the failure's printed form, on two lines.
    Q_PROPERTY(QString failureText READ failureText NOTIFY loaded)

    // The loaded game.
    Q_PROPERTY(double gameId READ gameIdNumber NOTIFY loaded)
    Q_PROPERTY(QString name READ name NOTIFY loaded)
    /// "Sortie : …", empty without a date.
    Q_PROPERTY(QString releaseLine READ releaseLine NOTIFY loaded)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY loaded)
    Q_PROPERTY(bool hasPegi READ hasPegi NOTIFY loaded)
    /// The PEGI label and image, trimmed.
    Q_PROPERTY(QString pegiLabel READ pegiLabel NOTIFY loaded)
    Q_PROPERTY(QString pegiImage READ pegiImage NOTIFY loaded)
    /// The facts card's rows: {icon, label, text, chips}; none gives no card.
    Q_PROPERTY(QVariantList metaRows READ metaRows NOTIFY loaded)
    Q_PROPERTY(QString description READ description NOTIFY loaded)
    Q_PROPERTY(QString readerSummary READ readerSummary NOTIFY loaded)
    /// At least one reader review: the way to all of them.
    Q_PROPERTY(bool showsAllReviews READ showsAllReviews NOTIFY loaded)
    /// The latest reader reviews: {title, ratingText, author, excerpt}.
    Q_PROPERTY(QVariantList latestReviews READ latestReviews NOTIFY loaded)
    Q_PROPERTY(QStringList media READ media NOTIFY loaded)
    /// The related articles: {title, excerpt (both as text), imageUrl}.
    Q_PROPERTY(QVariantList related READ related NOTIFY loaded)
public:
    explicit GameDetailScreenState(QObject *parent = nullptr);

    QVariant game() const { return QVariant::fromValue(m_opener); }
    void setGame(const QVariant &game);
    LoadState::Value status() const { return m_status; }
    QString failureText() const { return m_failureText; }
    const Game &loadedGame() const { return m_game; }

    double gameIdNumber() const { return double(m_game.id); }
    QString name() const { return m_game.name; }
    QString releaseLine() const;
    QString imageUrl() const { return m_game.imageUrl.value_or(QString()); }
    bool hasPegi() const;
    QString pegiLabel() const { return m_game.pegiLabel.value_or(QString()).trimmed(); }
    QString pegiImage() const { return m_game.pegiImage.value_or(QString()).trimmed(); }
    QVariantList metaRows() const;
    QString description() const { return m_game.description; }
    QString readerSummary() const;
    bool showsAllReviews() const { return m_game.readerReviewsCount > 0; }
    QVariantList latestReviews() const;
    QStringList media() const { return m_game.mediaGallery; }
    QVariantList related() const;

    /// A related article's tap: the article page, with the article made from the preview.
    Q_INVOKABLE void openRelated(int index);
    /// "Voir tous les avis": the game's reader reviews.
    Q_INVOKABLE void openAllReviews();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void gameChanged();
    void loaded();

private:
    QCoro::Task<> load();

    SiteApi *m_api = nullptr;
    Game m_opener;
    Game m_game;
    LoadState::Value m_status = LoadState::Loading;
    QString m_failureText;
    bool m_started = false;
};
