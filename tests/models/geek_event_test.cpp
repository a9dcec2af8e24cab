/*
 * Checks how an agenda event is read from JSON and how its start text becomes the day and month of
 * a date badge. The first tests go through GeekEvent::fromJson() on a fixture that sets the site
 * address, because links and pictures are moved to that site. The badge tests skip JSON: they set
 * the start text on an empty event and compare both labels with a table.
 */
#include "models/geek_event.h"
#include "services/wp_api_service_testing.h"
#include "utils/app_error.h"
#include "utils/json_utils.h"

#include <gtest/gtest.h>

namespace {

// The badge fixture derives from this one, so its cases also run with these settings set and then
// restored.
class GeekEventTest : public ::testing::Test {
protected:
    void SetUp() override { WpApiServiceTesting::setSettings(QStringLiteral("https://www.zentrovia.test")); }
    void TearDown() override { WpApiServiceTesting::restoreSettings(); }
    static QJsonObject parse(const char *json) { return Json::decode(QByteArray(json)).toObject(); }
};

TEST_F(GeekEventTest, ReadsAnAgendaEvent) {
    const GeekEvent e = GeekEvent::fromJson(parse(R"({
        "id": 31, "title": "Japan Expo Sud", "permalink": "http://zentrovia.local/agenda/japan-expo-sud/",
        "featured_image": "https://zentrovia.local/wp-content/uploads/jes.jpg", "featured_image_thumb": "  ",
        "start": "2026-03-07 20:30:00", "end": "2026-03-09 18:00:00", "place_label": "Parc Chanot, Marseille",
        "event_format": "hybrid", "categories": [{"id": 4, "name": " Salon "}, {"id": 5, "name": "Manga"}],
        "price_label": "À partir de 15 €", "is_free": 1})"));
    EXPECT_EQ(e.id, 31);
    EXPECT_EQ(e.title, QStringLiteral("Japan Expo Sud"));
    // The link of an event is moved to the configured site just like its pictures.
    EXPECT_EQ(e.permalink, QStringLiteral("https://www.zentrovia.test/agenda/japan-expo-sud/"));
    // An empty thumbnail gives way to the featured image.
    EXPECT_EQ(e.imageUrl, QStringLiteral("https://www.zentrovia.test/wp-content/uploads/jes.jpg"));
    EXPECT_EQ(e.placeLabel, QStringLiteral("Parc Chanot, Marseille"));
    EXPECT_EQ(e.eventFormat, QStringLiteral("hybrid"));
    // Only the first category is kept, and its name is not trimmed.
    EXPECT_EQ(e.categoryName, QStringLiteral(" Salon "));
    EXPECT_EQ(e.priceLabel, QStringLiteral("À partir de 15 €"));
    EXPECT_FALSE(e.isFree); // only the value true counts
    EXPECT_EQ(e.dayLabel(), QStringLiteral("07"));
    EXPECT_EQ(e.monthLabel(), QStringLiteral("MAR"));
    // Stops here if the start could not be read, since the next line dereferences it.
    ASSERT_TRUE(e.startDate().has_value());
    EXPECT_EQ(e.startDate()->time(), QTime(20, 30));
}

TEST_F(GeekEventTest, Defaults) {
    const GeekEvent e =
        GeekEvent::fromJson(parse(R"({"featured_image_thumb": " https://cdn.example/t.jpg ", "is_free": true,
                                                      "categories": ["Salon"]})"));
    EXPECT_EQ(e.id, 0);
    EXPECT_EQ(e.eventFormat, QStringLiteral("irl"));
    // A usable thumbnail is trimmed, and its foreign host is left as it is.
    EXPECT_EQ(e.imageUrl, QStringLiteral("https://cdn.example/t.jpg"));
    // The category is a bare text and not a map with a name, so there is none.
    EXPECT_TRUE(e.categoryName.isEmpty());
    EXPECT_TRUE(e.isFree);
    EXPECT_TRUE(e.permalink.isEmpty());
    // An id sent as text is refused, even though it holds a number; only a missing one gives 0.
    EXPECT_THROW(GeekEvent::fromJson(parse(R"({"id": "31"})")), AppError);
}

// One start text with the labels expected from it; both are empty when the text cannot be read as
// a date.
struct BadgeCase {
    const char *start;
    const char *day;
    const char *month;
};

class GeekEventBadgeTest : public GeekEventTest, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(GeekEventBadgeTest, Labels) {
    // The labels are worked out from start when they are asked for, so setting this one field is
    // enough.
    GeekEvent e;
    e.start = QString::fromUtf8(GetParam().start);
    // toStdString() gives UTF-8, which is what accented months such as "FÉV" are compared as.
    EXPECT_EQ(e.dayLabel().toStdString(), GetParam().day) << GetParam().start;
    EXPECT_EQ(e.monthLabel().toStdString(), GetParam().month) << GetParam().start;
}

// Spaces around the text, a missing time, missing seconds, a "T", an offset and a "Z" are all
// accepted. The day is the one written: 23:59:59Z on 31 December must stay 31, where a change to a
// zone ahead of UTC would give 01 and JAN. A day-first date such as 07/03/2026 is not guessed at
// and gives no labels.
INSTANTIATE_TEST_SUITE_P(Starts, GeekEventBadgeTest,
                         ::testing::Values(BadgeCase{"2026-03-07 20:30:00", "07", "MAR"},
                                           BadgeCase{" 2026-02-14 ", "14", "FÉV"},
                                           BadgeCase{"2026-08-01T09:00:00+02:00", "01", "AOÛ"},
                                           BadgeCase{"2026-12-31T23:59:59Z", "31", "DÉC"},
                                           BadgeCase{"2026-01-05 10:00", "05", "JAN"}, BadgeCase{"", "", ""},
                                           BadgeCase{"   ", "", ""}, BadgeCase{"samedi soir", "", ""},
                                           BadgeCase{"07/03/2026 20:30", "", ""}));

} // namespace
