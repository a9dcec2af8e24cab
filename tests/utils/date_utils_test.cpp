/*
 * Checks that ISO texts are read with the date, time and zone they were written in, and that dates
 * are written out in French and numeric forms. Each IsoCase row runs as a test of its own through
 * the parameterised fixture, while the label checks share one plain test.
 */
#include "utils/date_utils.h"

#include <gtest/gtest.h>

namespace {

// Marks a row without a zone. Zero cannot serve, since it is the offset of "Z"; this value lies
// far beyond any real offset in seconds.
constexpr int kLocal = 1 << 30;

struct IsoCase {
    const char *text;
    bool parses;
    const char *dateTime; ///< as written, yyyy-MM-ddTHH:mm:ss.zzz
    int offsetSeconds;    ///< kLocal: local time
};

class ParseIsoTest : public ::testing::TestWithParam<IsoCase> {};

TEST_P(ParseIsoTest, ReadsTheWrittenDateAndTime) {
    const IsoCase &c = GetParam();
    const auto parsed = DateUtils::parseIso(QString::fromUtf8(c.text));
    // Must be an ASSERT: on a mismatch it leaves the test before an empty result is dereferenced
    // below. Rows expected to fail end at the next check, so their last two fields are not read.
    ASSERT_EQ(parsed.has_value(), c.parses) << c.text;
    if (!parsed)
        return;
    EXPECT_EQ(parsed->toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString(), c.dateTime)
        << c.text;
    // The numeric offset of local time depends on the machine, so only the kind of time is
    // compared.
    if (c.offsetSeconds == kLocal) {
        EXPECT_EQ(parsed->timeSpec(), Qt::LocalTime) << c.text;
    } else {
        // Offsets are signed seconds: -0530 is -(5 * 3600 + 30 * 60) = -19800.
        EXPECT_EQ(parsed->offsetFromUtc(), c.offsetSeconds) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseIsoTest,
    ::testing::Values(IsoCase{"2026-03-07T20:30:00", true, "2026-03-07T20:30:00.000", kLocal},
                      IsoCase{"2026-03-07 20:30:00", true, "2026-03-07T20:30:00.000", kLocal},
                      IsoCase{"  2026-03-07  ", true, "2026-03-07T00:00:00.000", kLocal},
                      IsoCase{"20260307T2030", true, "2026-03-07T20:30:00.000", kLocal},
                      IsoCase{"2026-03-07T20:30:15.25", true, "2026-03-07T20:30:15.250", kLocal},
                      // A zone keeps the written time: no conversion to local time or UTC.
                      IsoCase{"2026-03-07T23:30:00Z", true, "2026-03-07T23:30:00.000", 0},
                      IsoCase{"2026-03-07T01:00:00+02:00", true, "2026-03-07T01:00:00.000", 7200},
                      IsoCase{"2026-03-07T01:00:00-0530", true, "2026-03-07T01:00:00.000", -19800},
                      // Calendar arithmetic rolls fields over.
                      IsoCase{"2025-13-01", true, "2026-01-01T00:00:00.000", kLocal},
                      IsoCase{"2025-04-31", true, "2025-05-01T00:00:00.000", kLocal},
                      IsoCase{"", false, "", 0}, IsoCase{"demain", false, "", 0},
                      IsoCase{"07/03/2026", false, "", 0}, IsoCase{"2026-03", false, "", 0},
                      IsoCase{"2026-03-07T", false, "", 0}));

TEST(DateLabels, FrenchMonthsAndFormats) {
    const QStringList names{"janvier", "février", "mars",      "avril",   "mai",      "juin",
                            "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
    // June and July share their first three letters in French, hence JUN and JUL.
    const QStringList abbreviations{"JAN", "FÉV", "MAR", "AVR", "MAI", "JUN",
                                    "JUL", "AOÛ", "SEP", "OCT", "NOV", "DÉC"};
    for (int month = 1; month <= 12; ++month) {
        EXPECT_EQ(DateUtils::frenchMonthName(month), names[month - 1]);
        EXPECT_EQ(DateUtils::frenchMonthAbbreviation(month), abbreviations[month - 1]);
    }
    EXPECT_TRUE(DateUtils::frenchMonthName(0).isEmpty());
    EXPECT_TRUE(DateUtils::frenchMonthAbbreviation(13).isEmpty());

    const QDate fifthOfMarch(2026, 3, 5);
    EXPECT_EQ(DateUtils::isoDate(fifthOfMarch), QStringLiteral("2026-03-05"));
    EXPECT_EQ(DateUtils::slashDate(fifthOfMarch), QStringLiteral("05/03/2026"));
    EXPECT_EQ(DateUtils::longFrenchDate(QDate(2026, 8, 15)), QStringLiteral("15 août 2026"));
}

} // namespace
