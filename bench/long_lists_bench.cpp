// Long lists whose length the site decides, in a real window: run under Xvfb (Mesa llvmpipe), e.g.
//   QSG_RENDER_LOOP=basic xvfb-run -a -s "-screen 0 1920x1080x24" build-bench/bench/long_lists_bench
// For each list of 10 000 rows (a server's members, the private threads, the member's servers in the
// narrow strip with an open server of 10 000 channels in its sidebar): the longest time the window's
// thread was held at once, from the list's arrival to the first frame that shows it, and again for a
// refresh that brings the same rows. Floor: the plainest ListView over 10 000 plain rows, first shown
// and then given its rows anew, in the same run. Each figure is the median of a few runs and its ratio
// to the floor's. The target is 16 ms in a Release build.

#include "bench_start.h"
#include "messenger/hub/messenger_hub_screen_state.h"
#include "messenger/members/messenger_members_panel_state.h"
#include "services/messenger_local_cache.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "site_routes.h"
#include "support/test_support.h"
#include "ui_support/qml_view.h"
#include "ui_support/quick_items.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr int kRuns = 3;
const QString kMessenger = QStringLiteral("/wp-json/zentrovia/v1/messenger");

/// The longest time the window's thread went without turning its event loop: a 1 ms timer that
/// cannot fire while anything runs on the thread tells how long it was held.
class HoldMeter {
public:
    HoldMeter() {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            // The gap since the previous tick is the time the event loop did not turn. If an
            // action holds the thread for 40 ms right after start() and the ticks then come at 41
            // ms and 42 ms, the gaps are 41 and 1, and 41 is kept.
            const double now = double(m_clock.nsecsElapsed()) / 1e6;
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start() {
        m_clock.restart();
        // Zero is the moment of start() itself, so the first gap takes in whatever runs between
        // start() and the first tick, which is where a synchronous action falls. A value left over
        // from an earlier measure would spoil that gap.
        m_last = 0;
        m_longest = 0;
        m_tick.start();
    }
    double stop() {
        m_tick.stop();
        return m_longest;
    }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_longest = 0;
};

/// Runs `action`, waits until `shown` holds and a frame went out after it, and gives the longest hold
/// of the window's thread meanwhile (-1 when it never showed within 60 s).
double longestHold(QQuickWindow *window, const std::function<void()> &action,
                   const std::function<bool()> &shown) {
    HoldMeter meter;
    bool framed = false;
    bool wasShown = false;
    // The lambda holds references to locals of this function, so the connection has to be cut
    // before the return. Frames swapped before `shown` held are passed over, since they may still
    // show the old content.
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (wasShown)
            framed = true;
    });
    // The meter starts before the action, so that the work done inside the call itself is counted
    // along with what the event loop does later.
    meter.start();
    action();
    const bool ok = QmlView::waitFor(
        [&] {
            // Once the predicate has held it is not asked again, so a state that changes back
            // afterwards does not undo it.
            if (!wasShown && shown()) {
                wasShown = true;
                // Asks for one more frame. A refresh that changes nothing on screen might
                // otherwise draw none, and the wait would run to its 60 s limit.
                window->update();
            }
            return framed;
        },
        60000);
    const double held = meter.stop();
    QObject::disconnect(connection);
    // A predicate that is never true makes this a plain wait of 200 ms with the event loop
    // running. It comes after the meter has stopped, so late work is neither counted here nor left
    // to weigh on the next measure.
    QmlView::waitFor([] { return false; }, 200);
    return ok ? held : -1;
}

// Calls `row` with 1 to kRows, not from 0, so the ids built from the number start at 1.
QJsonArray rows(const std::function<QJsonObject(int)> &row) {
    QJsonArray list;
    for (int i = 1; i <= kRows; ++i)
        list.append(row(i));
    return list;
}

int countOf(QObject *model) {
    auto *items = qobject_cast<QAbstractItemModel *>(model);
    // A null object, or one that is not an item model, gives -1. That cannot equal kRows, so
    // callers can compare the result without a null check of their own.
    return items ? items->rowCount() : -1;
}

struct Figure {
    const char *label;
    std::vector<double> shown, refreshed;
};

} // namespace

int main(int argc, char **argv) {
    BenchStart::beforeApplication();
    QGuiApplication app(argc, argv);
    BenchStart::afterApplication();
    QTemporaryDir dir;
    // Locals go in reverse order at the end of main: the components and the view, made further
    // down, are destroyed before the site, the temporary folder and the application they rely on.
    BenchStart::Site stand;
    StandInSite &site = stand.site;
    if (!dir.isValid() || !stand.listen())
        return 1;
    WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie, site.store<SiteAccounts>().openSession(1));
    MessengerLocalCache::setDirectoryForTesting(dir.path());

    site.script("GET", kMessenger + "/servers/1/members",
                SiteReply::json(QJsonObject{{"my_role", "owner"},
                                            {"members", rows([&](int i) {
                                                 // Row 1 is the owner, rows 2 to 39 are 38 admins and
                                                 // the other 9 961 are members. Each third row is
                                                 // online, 3 333 in all, so the list mixes roles and
                                                 // statuses.
                                                 return QJsonObject{
                                                     {"user_id", i},
                                                     {"display_name", QStringLiteral("Membre %1").arg(i)},
                                                     {"role", i == 1   ? "owner"
                                                              : i < 40 ? "admin"
                                                                       : "member"},
                                                     {"status", i % 3 == 0 ? "online" : "offline"},
                                                     {"avatar_url", ""}};
                                             })}}));
    site.script("GET", QStringLiteral("/wp-json/zentrovia/v1/mobile/messages/threads"),
                SiteReply::json(QJsonObject{
                    {"success", true}, {"threads", rows([&](int i) {
                                            // The other member's id is the row number plus one, so
                                            // ids run from 2 to 10 001. Unread counts cycle from 0
                                            // to 4, and all rows share one date, which therefore
                                            // cannot tell them apart in a sort.
                                            return QJsonObject{
                                                {"other_user_id", i + 1},
                                                {"other_display_name", QStringLiteral("Membre %1").arg(i)},
                                                {"unread_count", i % 5},
                                                {"last_preview", QStringLiteral("À plus tard, n°%1").arg(i)},
                                                {"last_date_gmt", "2026-12-15 20:00:00"},
                                                {"avatar_url", ""},
                                                {"is_online", i % 2 == 0}};
                                        })}}));
    site.script("GET", kMessenger + "/servers",
                SiteReply::json(
                    QJsonObject{{"servers", rows([&](int i) {
                                     return QJsonObject{
                                         {"id", i},           {"name", QStringLiteral("Serveur %1").arg(i)},
                                         {"icon_url", ""},    {"banner_url", ""},
                                         {"is_public", true}, {"member_count", 3}};
                                 })}}));
    site.script(
        "GET", kMessenger + "/servers/1",
        SiteReply::json(QJsonObject{
            {"server", QJsonObject{{"id", 1}, {"name", "Serveur 1"}, {"icon_url", ""}, {"banner_url", ""}}},
            {"role", "owner"},
            {"channels", rows([&](int i) {
                 // Channel ids run from 100 001 to 110 000. Each tenth channel is a voice one,
                 // which makes 1 000 voice and 9 000 text channels.
                 return QJsonObject{{"id", 100000 + i},
                                    {"server_id", 1},
                                    {"name", QStringLiteral("salon-%1").arg(i)},
                                    {"type", i % 10 == 0 ? "voice" : "text"},
                                    {"icon", ""},
                                    {"user_limit", 0}};
             })}}));

    QmlView view(QStringLiteral("qrc:/Zentrovia/Widgets/PlainScreen.qml"), QSize(1280, 720));
    if (!view.root() || !view.window)
        return 1;
    // Lets the window's own opening finish, so that its first frames do not count in the first
    // run.
    QmlView::waitFor([] { return false; }, 800);
    QQmlEngine *engine = qmlEngine(view.root());
    const auto make = [&](QQmlComponent &component, const QVariantMap &properties) {
        // The properties are set before the component completes, so a screen already has its ids
        // and flags when it starts up. The result is null when creation fails or the object is not
        // an item.
        auto *item = qobject_cast<QQuickItem *>(
            component.createWithInitialProperties(properties, qmlContext(view.root())));
        if (item) {
            // Without a visual parent the item would not be drawn. This does not hand over
            // ownership: each block below deletes its own item.
            item->setParentItem(view.root());
            item->setSize(view.root()->size());
        }
        return item;
    };

    QQmlComponent members(engine, QUrl(QStringLiteral("qrc:/Zentrovia/Messenger/MessengerMembersPanel.qml")));
    QQmlComponent threads(engine, QUrl(QStringLiteral("qrc:/Zentrovia/Messenger/PrivateMessagesScreen.qml")));
    QQmlComponent hub(engine, QUrl(QStringLiteral("qrc:/Zentrovia/Messenger/MessengerHubScreen.qml")));
    QQmlComponent bare(engine);
    // The list sets no model of its own; it comes through the initial properties. With rows 40
    // pixels high, a view of 720 pixels shows 18 at a time, so the number of delegates does not
    // follow the 10 000 rows.
    bare.setData("import QtQuick\nListView { delegate: Text { width: ListView.view.width; height: 40; "
                 "textFormat: Text.PlainText; text: model.display; color: \"white\" } }",
                 QUrl());
    for (QQmlComponent *component : {&members, &threads, &hub, &bare}) {
        // Checked before any run, because a component in error creates nothing and each wait for
        // it would last the full 60 s.
        if (component->isError()) {
            std::fprintf(stderr, "%s\n", qPrintable(component->errorString()));
            return 1;
        }
    }

    // A refresh that brings the same rows may change nothing on screen: it is over once the site
    // answered every path and the window's thread has had half a second to take the replies in.
    const auto answered = [&](const QStringList &paths) {
        // The counts are taken when answered() is called, so it has to be called before the
        // refresh starts. Taken later, they could already include the new request, and the wait
        // would not end.
        QList<qsizetype> before;
        for (const QString &path : paths)
            before.append(site.requestsTo(path).size());
        // Shared, because std::function keeps a copy of the predicate and all copies must see the
        // same clock. It stays invalid until it is started, which marks that the requests are
        // still awaited.
        auto settled = std::make_shared<QElapsedTimer>();
        return [&site, paths, before, settled] {
            if (!settled->isValid()) {
                for (int i = 0; i < paths.size(); ++i) {
                    // A path that had 2 requests before the refresh must reach 3. One path still
                    // at its old count is enough to keep the clock from starting.
                    if (site.requestsTo(paths[i]).size() <= before[i])
                        return false;
                }
                settled->start();
            }
            return settled->elapsed() >= 500;
        };
    };

    QStringList plain;
    for (int i = 1; i <= kRows; ++i)
        plain.append(QStringLiteral("Ligne %1").arg(i));

    Figure floor{"floor, bare ListView of plain rows", {}, {}};
    Figure membersFigure{"members panel", {}, {}};
    Figure threadsFigure{"private threads", {}, {}};
    Figure hubFigure{"server strip and channels sidebar", {}, {}};
    for (int run = 0; run < kRuns; ++run) {
        {
            // Declared outside the timed action and before the item, since the list keeps a
            // pointer to it; the item is deleted while the model is still alive.
            QStringListModel model;
            QQuickItem *item = nullptr;
            floor.shown.push_back(longestHold(
                view.window,
                [&] {
                    model.setStringList(plain);
                    item = make(bare, {{"model", QVariant::fromValue(&model)}});
                },
                [&] { return item && item->property("count").toInt() == kRows; }));
            // Setting the same strings still resets the model, so the list makes its visible rows
            // again. The count is already kRows by the first check, and the frame that follows
            // ends the measure.
            floor.refreshed.push_back(longestHold(
                view.window, [&] { model.setStringList(plain); },
                [&] { return item->property("count").toInt() == kRows; }));
            delete item;
        }
        {
            QQuickItem *item = nullptr;
            MessengerMembersPanelState *state = nullptr;
            membersFigure.shown.push_back(longestHold(
                view.window,
                [&] {
                    item = make(members, {{"serverId", 1}, {"myRole", "owner"}});
                },
                [&] {
                    // Read again at each check, so it is still null if the item was never made.
                    // The last value read is the one the refresh below uses.
                    state =
                        item ? item->property("panelState").value<MessengerMembersPanelState *>() : nullptr;
                    return state && state->count() == kRows && state->status() == LoadState::Ready;
                }));
            if (state) {
                const auto done = answered({kMessenger + "/servers/1/members"});
                membersFigure.refreshed.push_back(longestHold(
                    view.window, [&] { state->load(true); }, done));
            }
            delete item;
        }
        {
            QQuickItem *item = nullptr;
            QObject *state = nullptr;
            threadsFigure.shown.push_back(longestHold(
                view.window,
                [&] {
                    item = make(threads, {{"wide", false}});
                },
                [&] {
                    // This state is reached by property and method names alone. A renamed property
                    // would not stop the build: the lookup would give null or -1, and the wait
                    // would time out.
                    state = item ? item->property("threadsState").value<QObject *>() : nullptr;
                    return state && countOf(state->property("threads").value<QObject *>()) == kRows &&
                           !state->property("loading").toBool();
                }));
            if (state) {
                const auto done = answered({QStringLiteral("/wp-json/zentrovia/v1/mobile/messages/threads")});
                threadsFigure.refreshed.push_back(longestHold(
                    view.window, [&] { QMetaObject::invokeMethod(state, "reload"); }, done));
            }
            delete item;
        }
        {
            QQuickItem *item = nullptr;
            MessengerHubScreenState *state = nullptr;
            hubFigure.shown.push_back(longestHold(
                view.window,
                [&] {
                    item = make(hub, {{"wide", false}, {"signedIn", true}, {"displayName", "Camille"}});
                    // Fetched inside the action, unlike in the blocks above, because opening the
                    // server is part of what is timed: the strip and the sidebar fill within one
                    // measure.
                    state = item ? item->property("hubState").value<MessengerHubScreenState *>() : nullptr;
                    if (state)
                        state->openServer(1);
                },
                [&] {
                    // The channels are split over two models, so their counts are added: 9 000
                    // text and 1 000 voice make the 10 000 expected. The strip must be full as
                    // well.
                    return state && countOf(state->servers()) == kRows &&
                           countOf(state->textChannels()) + countOf(state->voiceChannels()) == kRows;
                }));
            if (state) {
                // Both paths must be asked for again. If either of the two calls below sent no
                // request, the wait would run out and the sample would be -1.
                const auto done = answered({kMessenger + "/servers", kMessenger + "/servers/1"});
                hubFigure.refreshed.push_back(longestHold(
                    view.window,
                    [&] {
                        state->loadServers(true);
                        state->refreshOpenServer();
                    },
                    done));
            }
            delete item;
        }
    }

    const BenchSummary::Summary floorShown = BenchSummary::summarise(floor.shown);
    const BenchSummary::Summary floorRefreshed = BenchSummary::summarise(floor.refreshed);
    std::printf("longest hold of the window's thread, %d rows, ms (%d runs)\n", kRows, kRuns);
    // The floor's own lines get no floor to compare with. The other figures are set against the
    // floor of the same kind, first showing with first showing and refresh with refresh.
    for (const Figure *figure : {&floor, &membersFigure, &threadsFigure, &hubFigure}) {
        const std::string shown = std::string(figure->label) + ", first shown";
        const std::string refreshed = std::string(figure->label) + ", refreshed";
        BenchSummary::printLine(shown.c_str(), BenchSummary::summarise(figure->shown),
                                figure == &floor ? nullptr : &floorShown);
        BenchSummary::printLine(refreshed.c_str(), BenchSummary::summarise(figure->refreshed),
                                figure == &floor ? nullptr : &floorRefreshed);
    }
    SecureStore::setInstanceForTesting(nullptr);
    return 0;
}
