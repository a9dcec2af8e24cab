#include "services/messenger_route_fixture.h"
#include "ui_support/qml_view.h"
#include "widgets/gif_picker_sheet_state.h"

#include <QJsonArray>

namespace {

const QString kSearch = QStringLiteral("/wp-json/zentrovia/v1/member/klipy/search");

class GifPickerSheetTest : public MessengerRouteTest {
protected:
    std::unique_ptr<GifPickerSheetState> open() {
        auto sheet = std::make_unique<GifPickerSheetState>();
        // No QML engine creates the object here, so the call that an engine would make is made by
        // hand; it starts the first search.
        sheet->componentComplete();
        return sheet;
    }
    static bool settled(GifPickerSheetState &sheet) {
        return QmlView::waitFor([&] { return !sheet.loading(); }, 10000);
    }
    // One role of each row, top to bottom, as text; a row without a value gives an empty string
    // and keeps its place.
    static QStringList column(GifPickerSheetState &sheet, int role) {
        QStringList values;
        GifResultsModel *model = sheet.results();
        for (int row = 0; row < model->rowCount(); ++row)
            values << model->data(model->index(row), role).toString();
        return values;
    }
};

TEST_F(GifPickerSheetTest, OpensOnTheEmptyQueryAndSearchesAsTyped) {
    auto sheet = open();
    EXPECT_TRUE(sheet->loading());
    ASSERT_TRUE(settled(*sheet));
    ASSERT_EQ(site->requestsTo(kSearch).size(), 1);
    EXPECT_EQ(site->requestsTo(kSearch).first().queryValue("q"), QString());
    EXPECT_EQ(sheet->results()->rowCount(), 8);
    EXPECT_EQ(sheet->error(), QString());

    sheet->search(QStringLiteral("  gg "));
    // Loading is true as soon as search() returns, so settled() cannot pass on the results of the
    // search before.
    EXPECT_TRUE(sheet->loading());
    ASSERT_TRUE(settled(*sheet));
    // The text goes out as typed, spaces included.
    EXPECT_EQ(site->requestsTo(kSearch).last().queryValue("q"), QStringLiteral("  gg "));
    EXPECT_EQ(sheet->results()->rowCount(), 2);
    EXPECT_TRUE(
        column(*sheet, GifResultsModel::UrlRole).first().endsWith(QStringLiteral("/zvr-demo/bravo.gif")));

    sheet->search(QStringLiteral("introuvable"));
    ASSERT_TRUE(settled(*sheet));
    // Finding nothing is a state of its own and not an error.
    EXPECT_TRUE(sheet->empty());
    EXPECT_EQ(sheet->error(), QString());
}

TEST_F(GifPickerSheetTest, ItemsGiveTheirUrlElseThePreviewElseNothing) {
    // In order: both addresses, so url wins; only a preview; neither; a null url, which falls back
    // to the preview; and an address that is not a web address, which is kept in UrlRole but gives
    // no source to load.
    const QJsonArray items{
        QJsonObject{{"url", "https://media.klipy.com/a.gif"},
                    {"preview_url", "https://media.klipy.com/a-p.gif"}},
        QJsonObject{{"preview_url", "https://media.klipy.com/b-p.gif"}},
        QJsonObject{{"id", "sans-url"}},
        QJsonObject{{"url", QJsonValue::Null}, {"preview_url", "http://zentrovia.local/wp-content/c.gif"}},
        QJsonObject{{"url", "javascript:alert(1)"}},
    };
    site->script("GET", kSearch, SiteReply::json(QJsonObject{{"items", items}}));
    auto sheet = open();
    ASSERT_TRUE(settled(*sheet));
    EXPECT_EQ(column(*sheet, GifResultsModel::UrlRole),
              (QStringList{"https://media.klipy.com/a.gif", "https://media.klipy.com/b-p.gif", "",
                           "http://zentrovia.local/wp-content/c.gif", "javascript:alert(1)"}));
    // What is shown is remapped, and only http(s) pictures load.
    EXPECT_EQ(column(*sheet, GifResultsModel::SourceRole),
              (QStringList{"https://media.klipy.com/a.gif", "https://media.klipy.com/b-p.gif", "",
                           site->origin() + "/wp-content/c.gif", ""}));
}

TEST_F(GifPickerSheetTest, FailuresShowTheirText) {
    struct Case {
        SiteReply reply;
        QString error;
        bool empty;
    };
    // An error text in a 200 answer is shown as it is. An answer without items, or a bare array,
    // is empty without an error.
    const QList<Case> cases = {
        {SiteReply::json(QJsonObject{{"error", "Clé KLIPY absente."}}), "Clé KLIPY absente.", true},
        {SiteReply::json(QJsonObject{{"ok", true}}), "", true},
        {SiteReply::json(QJsonArray{1, 2}), "", true},
        {SiteReply::json(QJsonObject{{"message", "Erreur"}}, 503), "", true},
    };
    for (const Case &c : cases) {
        site->script("GET", kSearch, c.reply);
        auto sheet = open();
        ASSERT_TRUE(settled(*sheet));
        // The 503 row does not use the table's error text: its "message" is what must be shown.
        if (c.reply.status == 200)
            EXPECT_EQ(sheet->error(), c.error);
        else
            EXPECT_EQ(sheet->error(), QStringLiteral("Erreur"));
        EXPECT_EQ(sheet->empty(), c.empty);
    }
    // With no site at all, the error text of the failed search shows.
    site->script("GET", kSearch, SiteReply::json(QJsonObject{}));
    // An address on this machine where nothing is expected to answer, so the search fails without
    // a reply from a site.
    WpApiServiceTesting::setSettings(QStringLiteral("http://127.0.0.1:1"));
    auto offline = open();
    ASSERT_TRUE(settled(*offline));
    EXPECT_EQ(offline->error(), SiteTransport::unreachableText());
}

TEST_F(GifPickerSheetTest, OnlyTheLatestSearchIsShown) {
    auto sheet = open();
    ASSERT_TRUE(settled(*sheet));
    // A slow first answer arrives after the second one and is dropped.
    auto slowAnswer = std::make_shared<SiteHold>();
    // Only the query "lent" is held back until release(); other queries are answered at once.
    site->route("GET", kSearch, [slowAnswer](const SiteRequest &r) {
        const bool slow = r.queryValue("q") == QLatin1String("lent");
        const QJsonArray items{QJsonObject{{"url", slow ? "https://x/lent.gif" : "https://x/vite.gif"}}};
        return SiteReply::json(QJsonObject{{"items", items}}).heldBy(slow ? slowAnswer : nullptr);
    });
    sheet->search(QStringLiteral("lent"));
    sheet->search(QStringLiteral("vite"));
    // Three requests: the opening one, "lent" and "vite". Loading has ended although "lent" is
    // still held, so the flag follows the latest search alone.
    ASSERT_TRUE(QmlView::waitFor([&] { return site->requestsTo(kSearch).size() == 3 && !sheet->loading(); }));
    slowAnswer->release();
    // Gives the late answer time to arrive and, if it were not dropped, to replace the row.
    spinFor(500);
    EXPECT_EQ(column(*sheet, GifResultsModel::UrlRole), QStringList{"https://x/vite.gif"});
    EXPECT_FALSE(sheet->loading());
}

TEST_F(GifPickerSheetTest, ClosedMidSearchNothingHappens) {
    site->script("GET", kSearch, SiteReply::json(QJsonObject{{"items", QJsonArray{}}}).withDelay(200));
    auto sheet = open();
    // The sheet is destroyed while its first search waits for an answer delayed by 200 ms. The 400
    // ms spin then lets that answer arrive with no sheet left to take it.
    sheet.reset();
    spinFor(400);
    SUCCEED();
}

} // namespace
