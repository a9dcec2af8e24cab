/*
 * Switches the test application to French, then checks both sides of that switch: texts, sizes and
 * dates that come from Qt turn French, while the program's own formatters keep their fixed forms.
 */
#include "models/channel_message.h"
#include "models/game_rules.h"
#include "models/review_rules.h"
#include "platform/qt/toolkit_language.h"
#include "utils/content_rules.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

class ToolkitLanguageTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite; the application object must already exist.
    static void SetUpTestSuite() { ASSERT_TRUE(ToolkitLanguage::useFrench(*QCoreApplication::instance())); }
};

TEST_F(ToolkitLanguageTest, QtsOwnDialogTextsSpeakFrench) {
    // What Qt Quick's file dialog shows: its standard buttons, its filter, sizes and dates.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Annuler");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Open"), "Ouvrir");
    EXPECT_EQ(QCoreApplication::translate("FileDialog", "Filter"), "Filtre"); // missing from Qt's catalogue
    // QLocale() without arguments is the process's default locale, so this line and the next
    // depend on that default having become French.
    EXPECT_EQ(QLocale().formattedDataSize(598), "598 octets");
    EXPECT_EQ(QLocale().toString(QDate(2026, 3, 5), QLocale::ShortFormat), "05/03/2026");
}

TEST_F(ToolkitLanguageTest, TheApplicationsOwnFormsDoNotFollowTheLocale) {
    // A French locale writes "7,5" and "1 234": the pages keep the forms their rules give.
    struct Case {
        QString got;
        QString expected;
    };
    // The texts are formatted while this table is built, with French already in force: 7.5 must
    // keep its point, and 8 must still gain its decimal.
    const Case cases[] = {
        {ReviewRules::scoreText(7.5), QStringLiteral("7.5")},
        {GameRules::oneDecimal(8), QStringLiteral("8.0")},
        {ContentRules::longDateLabel(QStringLiteral("2024-03-05T10:00:00")), QStringLiteral("5 mars 2024")},
        {ContentRules::listDateLabel(QStringLiteral("2024-03-05")), QStringLiteral("05/03/2024")},
        {ChannelMessage::formatTimestamp(QStringLiteral("2024-03-05 14:05:09")),
         QStringLiteral("05/03/2024 14:05")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.expected);
}

} // namespace
