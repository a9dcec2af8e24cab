/*
 * Checks that three list models take a reload by difference, reporting only the rows that were
 * removed, added or changed and not a reset. One template runs the same reloads on each model; a
 * test supplies the setter, the function that makes a row and the role that reads its name. Two of
 * the tests also watch countChanged over the whole run, from the first fill to the final emptying.
 */
#include "news/games/games_screen_state.h"
#include "news/home/geek_event_list_model.h"
#include "news/home/home_games_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

Game game(qint64 id, const QString &name) {
    Game g;
    g.id = id;
    g.name = name;
    return g;
}

GeekEvent event(qint64 id, const QString &title) {
    GeekEvent e;
    e.id = id;
    e.title = title;
    return e;
}

// What a model reported while it was given the lists of a reload.
struct Reports {
    explicit Reports(QAbstractItemModel *model)
        : resets(model, &QAbstractItemModel::modelReset), inserted(model, &QAbstractItemModel::rowsInserted),
          removed(model, &QAbstractItemModel::rowsRemoved), changed(model, &QAbstractItemModel::dataChanged) {
    }
    void clear() {
        resets.clear();
        inserted.clear();
        removed.clear();
        changed.clear();
    }
    QSignalSpy resets, inserted, removed, changed;
};

// A reload that brings the same rows redraws nothing; one that changes a row, drops one and adds
// one reports exactly that, so that the rows' delegates (and the member's scroll place) stay.
template <typename Model, typename Row, typename Set, typename Make>
void reloadsByDifference(Model &model, Set set, Make make, int nameRole) {
    // Fatal mode aborts the run if the signals and the rows disagree at any step, which the counts
    // below could not show.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Reports reports(&model);
    const QList<Row> first{make(1, "Hades II"), make(2, "Hollow Knight"), make(3, "Celeste")};
    set(first);
    ASSERT_EQ(model.rowCount(), 3);
    // Drops what the first fill reported, so that the counts start at the reload.
    reports.clear();

    set(first);
    EXPECT_EQ(
        reports.resets.size() + reports.inserted.size() + reports.removed.size() + reports.changed.size(), 0);

    set({make(1, "Hades II"), make(3, "Celeste : Farewell"), make(4, "Silksong")});
    EXPECT_EQ(reports.resets.size(), 0);
    EXPECT_EQ(reports.removed.size(), 1);
    EXPECT_EQ(reports.inserted.size(), 1);
    ASSERT_EQ(reports.changed.size(), 1);
    // Rows are matched by id. Once id 2 is removed, id 3 moves from row 2 to row 1, and its new
    // name is reported there; id 4 is the one insertion.
    EXPECT_EQ(reports.changed.first().at(0).template value<QModelIndex>().row(), 1);
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.index(row).data(nameRole).toString());
    EXPECT_EQ(names, QStringList({"Hades II", "Celeste : Farewell", "Silksong"}));

    set({});
    EXPECT_EQ(model.rowCount(), 0);
    // Emptying the list also goes through removals, not a reset.
    EXPECT_EQ(reports.resets.size(), 0);
}

TEST(NewsListModels, GamesListReloadsByDifference) {
    GamesListModel model;
    reloadsByDifference<GamesListModel, Game>(
        model, [&](const QList<Game> &games) { model.setGames(games); }, game, GamesListModel::NameRole);
}

TEST(NewsListModels, HomeGamesReloadByDifferenceAndCountFollows) {
    HomeGamesModel model;
    // Made before the template runs, so that it sees the first fill too.
    QSignalSpy counts(&model, &HomeGamesModel::countChanged);
    reloadsByDifference<HomeGamesModel, Game>(
        model, [&](const QList<Game> &games) { model.setGames(games); }, game, HomeGamesModel::NameRole);
    EXPECT_EQ(counts.size(), 2); // 0 → 3, then 3 → 0; the reloads of three rows change no count
}

TEST(NewsListModels, EventsReloadByDifferenceAndCountFollows) {
    GeekEventListModel model;
    QSignalSpy counts(&model, &GeekEventListModel::countChanged);
    reloadsByDifference<GeekEventListModel, GeekEvent>(
        model, [&](const QList<GeekEvent> &events) { model.setEvents(events); }, event,
        GeekEventListModel::TitleRole);
    // As for the games: 0 → 3 and 3 → 0, with nothing for the reload that swaps one row for
    // another.
    EXPECT_EQ(counts.size(), 2);
}

} // namespace
