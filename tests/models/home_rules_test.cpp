/*
 * Runs the home page's text and paging rules over tables of cases, then checks the date badge of
 * an event. Each table row holds the inputs beside the expected result, and one loop feeds the
 * rows to HomeRules. The rules take plain records and numbers, so no page or model is built here.
 * The last test reads its labels from GeekEvent itself, since the badge depends on the start text
 * alone.
 */
#include "models/home_rules.h"

#include <gtest/gtest.h>

namespace {

// The type defaults to "post", so a case that gives only a category shows what the category and
// the slide index do by themselves.
Article article(const QString &category, const QString &postType = QStringLiteral("post")) {
    Article a;
    a.categoryName = category;
    a.postType = postType;
    return a;
}

// The first source that gives a text wins. A category is trimmed and put in capitals, so "  Rétro
// " reads "RÉTRO", while "   " counts as none and falls through to the type, then to the index: 0
// is "À LA UNE", 1 and 4 are "ACTU".
TEST(HomeRules, TheHeroLabelIsTheCategoryElseTestElseTheSlidesPlace) {
    struct Case {
        Article article;
        int index;
        QString label;
    } cases[] = {
        {article(QStringLiteral("  Rétro ")), 0, QStringLiteral("RÉTRO")},
        {article(QStringLiteral("Actualités")), 3, QStringLiteral("ACTUALITÉS")},
        {article(QString(), QStringLiteral("review")), 0, QStringLiteral("TEST")},
        {article(QStringLiteral("   "), QStringLiteral("review")), 2, QStringLiteral("TEST")},
        {article(QStringLiteral("Critiques"), QStringLiteral("review")), 1, QStringLiteral("CRITIQUES")},
        {article(QString()), 0, QStringLiteral("À LA UNE")},
        {article(QString()), 1, QStringLiteral("ACTU")},
        {article(QString()), 4, QStringLiteral("ACTU")},
        {article(QString(), QStringLiteral("Review")), 0, QStringLiteral("À LA UNE")}, // exact type only
    };
    for (const Case &c : cases)
        EXPECT_EQ(HomeRules::heroLabel(c.article, c.index), c.label) << c.article.categoryName.toStdString();
}

TEST(HomeRules, TheGridPagesAndTheirLabels) {
    struct Case {
        int count;
        int pages;
        // Half-open pairs, first row included and end excluded: 7 items by 6 give {0, 6} then {6,
        // 7}.
        QList<std::pair<int, int>> ranges; ///< of each page
        QString firstLabel;
        QString lastLabel;
    } cases[] = {
        {18, 3, {{0, 6}, {6, 12}, {12, 18}}, QStringLiteral("Page 1 / 3"), QStringLiteral("Page 3 / 3")},
        {7, 2, {{0, 6}, {6, 7}}, QStringLiteral("Page 1 / 2"), QStringLiteral("Page 2 / 2")},
        {6, 1, {{0, 6}}, QStringLiteral("6 actualités"), QStringLiteral("6 actualités")},
        {1, 1, {{0, 1}}, QStringLiteral("1 actualités"), QStringLiteral("1 actualités")},
        {0, 1, {{0, 0}}, QStringLiteral("0 actualités"), QStringLiteral("0 actualités")},
    };
    for (const Case &c : cases) {
        // Rounds up but never goes below one page: 7 items need 2, and 0 items still have 1, whose
        // range is empty.
        const int pages = HomeRules::newsPageCount(c.count, 6);
        EXPECT_EQ(pages, c.pages) << c.count;
        // If the count came out too high, value() would give {0, 0} for the extra page, so the
        // check fails without reading outside the list.
        for (int page = 0; page < pages; ++page)
            EXPECT_EQ(HomeRules::newsPageRange(page, 6, c.count), c.ranges.value(page))
                << c.count << " " << page;
        // A page past the last holds nothing.
        EXPECT_EQ(HomeRules::newsPageRange(pages, 6, c.count), std::make_pair(c.count, c.count));
        // With a single page the label gives the number of items instead of the position, and
        // keeps the plural for 1 and 0.
        EXPECT_EQ(HomeRules::newsPageLabel(0, pages, c.count), c.firstLabel);
        EXPECT_EQ(HomeRules::newsPageLabel(pages - 1, pages, c.count), c.lastLabel);
    }
    // The page index starts at 0 and the label at 1, so index 1 reads "Page 2".
    EXPECT_EQ(HomeRules::newsPageLabel(1, 3, 18), "Page 2 / 3");
}

TEST(HomeRules, EventPlaceAndPriceTexts) {
    struct Case {
        QString place;
        QString format;
        QString price;
        bool free;
        QString placeText;
        QString priceText;
    } cases[] = {
        {QString(), QStringLiteral("online"), QString(), true, QStringLiteral("En ligne"),
         QStringLiteral("Gratuit")},
        {QStringLiteral("Paris Event Center"), QStringLiteral("online"), QStringLiteral("10 €"), true,
         QStringLiteral("Paris Event Center"), QStringLiteral("10 €")},
        {QStringLiteral("   "), QStringLiteral("hybrid"), QStringLiteral("  "), false,
         QStringLiteral("Hybride"), QString()},
        {QString(), QStringLiteral("irl"), QString(), false, QStringLiteral("Sur place"), QString()},
        {QString(), QString(), QString(), false, QStringLiteral("Sur place"), QString()},
        {QString(), QStringLiteral("Online"), QString(), false, QStringLiteral("Sur place"), QString()},
        {QString(), QStringLiteral("salon"), QStringLiteral("À partir de 15 €"), false,
         QStringLiteral("Sur place"), QStringLiteral("À partir de 15 €")},
    };
    // A label that is not blank beats the flag or the format: "10 €" is shown even when isFree is
    // true. Without a place, only the exact "online" and "hybrid" have their own text; "Online",
    // "salon" and an empty format all read "Sur place".
    for (const Case &c : cases) {
        GeekEvent event;
        event.placeLabel = c.place;
        event.eventFormat = c.format;
        event.priceLabel = c.price;
        event.isFree = c.free;
        EXPECT_EQ(HomeRules::eventPlaceText(event), c.placeText) << c.format.toStdString();
        EXPECT_EQ(HomeRules::eventPriceText(event), c.priceText) << c.price.toStdString();
    }
}

// A start that is empty or not a date gives an empty label, so the badge shows no wrong day or
// month.
TEST(HomeRules, TheBadgeComesFromTheStartDate) {
    GeekEvent event;
    event.start = QStringLiteral("2026-12-05 18:00:00");
    EXPECT_EQ(event.dayLabel(), "05");
    EXPECT_EQ(event.monthLabel(), "DÉC");
    event.start = QString();
    EXPECT_EQ(event.dayLabel(), "");
    event.start = QStringLiteral("bientôt");
    EXPECT_EQ(event.monthLabel(), "");
}

} // namespace
