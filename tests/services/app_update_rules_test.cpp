/*
 * Pins down the update rules that need no transfer: how two versions compare, when a remote build
 * counts as newer, what a manifest must hold and where the installer is saved. Builds are looked
 * at first and versions settle the matter when one build is unknown, so the comparison and parsing
 * rules feed the same decision. The later tests drive the dialog state directly, from an offer to
 * its choice and through download progress. The update environment and the site settings outlive a
 * single test, so the tests that change them put them back.
 */
#include "services/app_update_dialog_state.h"
#include "services/app_update_service.h"
#include "services/app_update_service_testing.h"
#include "services/wp_api_service_testing.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

using T = AppUpdateServiceTesting;

namespace {

struct SemverCase {
    const char *a;
    const char *b;
    int expected; // sign only
};

class CompareSemverTest : public ::testing::TestWithParam<SemverCase> {};

TEST_P(CompareSemverTest, ComparesPartByPart) {
    const SemverCase c = GetParam();
    const int result = T::compareSemver(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
    // Reduces the result to -1, 0 or 1, so compareSemver may return any magnitude: 7 gives 1 - 0 =
    // 1, and -3 gives 0 - 1 = -1.
    EXPECT_EQ((result > 0) - (result < 0), c.expected) << c.a << " vs " << c.b;
    // The comparison is antisymmetric.
    const int reverse = T::compareSemver(QString::fromUtf8(c.b), QString::fromUtf8(c.a));
    // For an equal pair -expected is still 0, so equality has to hold in both orders too.
    EXPECT_EQ((reverse > 0) - (reverse < 0), -c.expected) << c.b << " vs " << c.a;
}

// Parts compare as numbers, not as text: in 1.10.0 against 1.9.9 the second parts are 10 and 9,
// although "10" sorts before "9" as text. The last row has a part of twenty digits, too large for
// 64 bits; it reads as 0, so 1.0 is below 1.1.
INSTANTIATE_TEST_SUITE_P(
    Versions, CompareSemverTest,
    ::testing::Values(SemverCase{"1.4.3", "1.4.2", 1}, SemverCase{"1.10.0", "1.9.9", 1},
                      SemverCase{"2.0", "2.0.0", 0},                  // a missing part counts 0
                      SemverCase{"2", "1.99.99", 1},                  // first part decides
                      SemverCase{"1.4", "1.4.1", -1},                 // missing part below a real one
                      SemverCase{"2.1.0-beta2", "2.1.2", 0},          // digits of "0-beta2" read as 02
                      SemverCase{"2.1.0-beta2", "2.1.1", 1},          //   ... so it is above 2.1.1
                      SemverCase{"1.4.2+99", "1.4.2+1", 0},           // the build suffix is ignored
                      SemverCase{" 1.4.2 +57", "1.4.2", 0},           // trimmed before the "+"
                      SemverCase{"v1.5", "1.4.9", 1},                 // letters dropped from a part
                      SemverCase{"1..3", "1.0.3", 0},                 // an empty part counts 0
                      SemverCase{"beta", "0", 0},                     // no digits at all: 0
                      SemverCase{"", "0.0.1", -1},                    // empty text is 0
                      SemverCase{"1.99999999999999999999", "1.1", -1} // an unreadable part counts 0
                      ));

// A build of 0 or less stands for an unknown one. When either side is unknown, the version texts
// decide instead.
struct NewerCase {
    qint64 localBuild;
    const char *localVersion;
    qint64 remoteBuild;
    const char *remoteVersion;
    bool newer;
};

class IsNewerTest : public ::testing::TestWithParam<NewerCase> {};

TEST_P(IsNewerTest, BuildsDecideWhenBothKnownElseVersions) {
    const NewerCase c = GetParam();
    // The installed side comes first and the offered one second; swapping them would turn an
    // upgrade into a downgrade.
    EXPECT_EQ(AppUpdateService::isNewer(c.localBuild, QString::fromUtf8(c.localVersion), c.remoteBuild,
                                        QString::fromUtf8(c.remoteVersion)),
              c.newer)
        << c.localVersion << "+" << c.localBuild << " -> " << c.remoteVersion << "+" << c.remoteBuild;
}

// With both builds known the version has no say, so 9.9.9 with the same build 57 is not newer. In
// the fifth row the known local build 57 does not help: the remote one is 0, so 1.9.9 is compared
// with 1.10.0 and loses.
INSTANTIATE_TEST_SUITE_P(Builds, IsNewerTest,
                         ::testing::Values(NewerCase{57, "1.4.2", 58, "1.4.3", true},
                                           NewerCase{57, "1.4.2", 57, "9.9.9", false}, // same build
                                           NewerCase{58, "1.4.2", 57, "1.5.0", false}, // lower build
                                           NewerCase{0, "1.9.9", 57, "1.10.0", true},  // local build unknown
                                           NewerCase{57, "1.10.0", 0, "1.9.9", false}, // remote build unknown
                                           NewerCase{0, "2.0", 0, "2.0.0", false},
                                           NewerCase{-1, "1.0.0", 5, "1.0.1", true}, // negative: versions
                                           NewerCase{0, "2.1.0", 0, "2.1.0-beta2", true}));

// Whatever cannot be read as a build gives 0, the same value isNewer takes as unknown, so a
// malformed field leads to a version comparison rather than to an error.
TEST(ReadBuild, ReadsIntegersNumbersAndNumericText) {
    EXPECT_EQ(T::readBuild(QJsonValue(58)), 58);
    // The fraction is cut off, not rounded, or this would be 59.
    EXPECT_EQ(T::readBuild(QJsonValue(58.9)), 58);
    EXPECT_EQ(T::readBuild(QJsonValue(QStringLiteral(" 58 "))), 58);
    // Text must be a number as a whole once its outer spaces are gone; the leading 58 is not
    // salvaged.
    EXPECT_EQ(T::readBuild(QJsonValue(QStringLiteral("58b"))), 0);
    EXPECT_EQ(T::readBuild(QJsonValue(true)), 0);
    EXPECT_EQ(T::readBuild(QJsonValue(QJsonValue::Null)), 0);
    EXPECT_EQ(T::readBuild(QJsonValue(QJsonValue::Undefined)), 0);
    EXPECT_EQ(T::readBuild(QJsonValue(QJsonArray{58})), 0);
}

// A manifest passes in one of two ways: "available" is the boolean true, or "update" is an object
// whose version and setup_url both hold more than spaces.
TEST(ManifestLooksUsable, AvailableOrVersionAndSetupUrl) {
    const QJsonObject full{{"version", "1.1.0"}, {"setup_url", "https://x/s.exe"}};
    EXPECT_TRUE(T::manifestLooksUsable({{"available", true}}));
    // An "available" of false does not veto a complete update object.
    EXPECT_TRUE(T::manifestLooksUsable({{"available", false}, {"update", full}}));
    EXPECT_FALSE(T::manifestLooksUsable({{"available", 1}})); // only the value true counts
    EXPECT_FALSE(T::manifestLooksUsable({{"available", "true"}}));
    EXPECT_FALSE(T::manifestLooksUsable({{"available", false}}));
    EXPECT_FALSE(
        T::manifestLooksUsable({{"update", QJsonObject{{"version", "1.1.0"}, {"setup_url", "  "}}}}));
    EXPECT_FALSE(
        T::manifestLooksUsable({{"update", QJsonObject{{"version", " "}, {"setup_url", "https://x"}}}}));
    // A bare version text under "update" is no object, so it has neither field to offer.
    EXPECT_FALSE(T::manifestLooksUsable({{"update", "1.1.0"}}));
}

TEST(InstallerPath, KeepsOnlyDigitsAndPointsOfTheVersion) {
    // The environment is shared by the whole process, so the folder set below must start from the
    // defaults and not from what another test left.
    T::reset();
    T::environment().downloadDirectory = QStringLiteral("/tmp/zvr-updates");
    EXPECT_EQ(T::installerPath(QStringLiteral("1.4.3")),
              QStringLiteral("/tmp/zvr-updates/ZentroviaMessenger-Setup-v1.4.3.exe"));
    // Nothing of the version can lead the file out of its folder.
    EXPECT_EQ(T::installerPath(QStringLiteral("../../2.0-beta/x")),
              QStringLiteral("/tmp/zvr-updates/ZentroviaMessenger-Setup-v....2.0.exe"));
    // Back to the defaults, where the folder is the system's temporary one. This also removes the
    // folder set above before the next test.
    T::reset();
    EXPECT_EQ(QFileInfo(T::installerPath(QStringLiteral("1.4.3"))).absolutePath(),
              QDir(QDir::tempPath()).absolutePath());
}

TEST(AppUpdateInfoLabels, VersionPlusBuild) {
    // The fields are filled by position, so reordering them in AppUpdateInfo would shift these
    // values. The remote pair is 1.4.3 and 58, the installed pair 1.4.2 and 57.
    const AppUpdateInfo info{QStringLiteral("1.4.3"), 58, {}, {}, false, QStringLiteral("1.4.2"), 57};
    EXPECT_EQ(info.remoteLabel(), QStringLiteral("v1.4.3+58"));
    EXPECT_EQ(info.localLabel(), QStringLiteral("v1.4.2+57"));
}

// The installer is a Windows program: elsewhere the offer must not promise to start it.
TEST(UpdateEnvironment, OnlyWindowsCanRunTheInstaller) {
#ifdef Q_OS_WIN
    EXPECT_TRUE(AppUpdateEnvironment::fromBuild().canInstall);
#else
    EXPECT_FALSE(AppUpdateEnvironment::fromBuild().canInstall);
#endif
}

// A build for another site (a preproduction, the demo) asks that site for the static manifest, never
// the production host; an origin the build names holds.
TEST(UpdateEnvironment, TheStaticManifestFollowsTheSiteOriginUnlessTheBuildNamesOne) {
    const QString site = QStringLiteral("https://preprod.zentrovia.test");
    EXPECT_EQ(AppUpdateEnvironment::manifestOriginFor(QString(), site), site);
    // A setting of spaces alone counts as naming no origin, and a real one is trimmed before use.
    EXPECT_EQ(AppUpdateEnvironment::manifestOriginFor(QStringLiteral("  "), site), site);
    EXPECT_EQ(AppUpdateEnvironment::manifestOriginFor(QStringLiteral(" https://cdn.zentrovia.fr "), site),
              QStringLiteral("https://cdn.zentrovia.fr"));
    // The suite's build keeps the default setting: it names none.
    WpApiServiceTesting::setSettings(site);
    // fromBuild takes the site from the settings in force when it is called, so they have to be
    // set first.
    EXPECT_EQ(AppUpdateEnvironment::fromBuild().manifestOrigin, site);
    EXPECT_EQ(AppUpdateEnvironment::fromBuild().downloadPage, site);
    // Reached even when a check above fails, since EXPECT does not leave the test; an ASSERT there
    // could leak these settings into later tests.
    WpApiServiceTesting::restoreSettings();
}

// ---- dialog state ------------------------------------------------------------------------------

TEST(UpdateDialogState, OptionalOfferTextsAndChoices) {
    // The arguments are the installed label, the remote label, the notes and whether the update is
    // required. The caller owns the returned state, hence the unique_ptr.
    std::unique_ptr<AppUpdateDialogState> state(AppUpdateDialogState::offer(
        QStringLiteral("v1.4.2+57"), QStringLiteral("v1.4.3+58"), QStringLiteral("Corrections."), false));
    EXPECT_EQ(state->phase(), AppUpdateDialogState::Phase::Offer);
    EXPECT_EQ(state->title(), QStringLiteral("Mise à jour disponible"));
    EXPECT_EQ(state->installedLine(), QStringLiteral("Version installée : v1.4.2+57"));
    EXPECT_EQ(state->remoteLine(), QStringLiteral("Nouvelle version : v1.4.3+58"));
    EXPECT_EQ(state->notes(), QStringLiteral("Corrections."));
    EXPECT_TRUE(state->hasNotes());
    EXPECT_EQ(state->footnote(), QStringLiteral("L’installateur officiel sera téléchargé puis lancé."));
    EXPECT_TRUE(state->canLater());
    EXPECT_TRUE(state->canUpdate());
    EXPECT_TRUE(state->closesOnOutsideTap());
    EXPECT_EQ(state->laterLabel(), QStringLiteral("Plus tard"));
    EXPECT_EQ(state->updateLabel(), QStringLiteral("Mettre à jour"));

    // A spy counts from its construction on, so it must exist before the first choice.
    QSignalSpy chosen(state.get(), &AppUpdateDialogState::chosen);
    state->chooseLater();
    state->chooseUpdate(); // a second click does not change the choice
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(state->choice(), AppUpdateDialogState::Choice::Later);
}

// Refused calls must not use up the single choice: dismiss and chooseLater leave it at None
// without a signal, and chooseUpdate still goes through afterwards.
TEST(UpdateDialogState, RequiredOfferHasNoLaterAndIgnoresOutsideTaps) {
    std::unique_ptr<AppUpdateDialogState> state(
        AppUpdateDialogState::offer(QStringLiteral("v1.0.0+1"), QStringLiteral("v2.0.0+9"), QString(), true));
    EXPECT_EQ(state->title(), QStringLiteral("Mise à jour requise"));
    EXPECT_FALSE(state->canLater());
    EXPECT_FALSE(state->closesOnOutsideTap());
    EXPECT_FALSE(state->hasNotes());

    QSignalSpy chosen(state.get(), &AppUpdateDialogState::chosen);
    state->dismiss();
    state->chooseLater();
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(state->choice(), AppUpdateDialogState::Choice::None);
    state->chooseUpdate();
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(state->choice(), AppUpdateDialogState::Choice::Update);
}

TEST(UpdateDialogState, OptionalOfferClosesOnOutsideTap) {
    std::unique_ptr<AppUpdateDialogState> state(AppUpdateDialogState::offer(
        QStringLiteral("v1.0.0+1"), QStringLiteral("v1.1.0+2"), QString(), false));
    state->dismiss();
    // Closing by an outside tap is recorded apart from Later, so the two can be told apart by
    // whoever reads the choice.
    EXPECT_EQ(state->choice(), AppUpdateDialogState::Choice::Dismissed);
}

TEST(UpdateDialogState, DownloadProgressAndPercentage) {
    std::unique_ptr<AppUpdateDialogState> state(AppUpdateDialogState::download());
    EXPECT_EQ(state->phase(), AppUpdateDialogState::Phase::Download);
    EXPECT_EQ(state->title(), QStringLiteral("Téléchargement…"));
    EXPECT_FALSE(state->canLater());
    EXPECT_FALSE(state->canUpdate());
    EXPECT_FALSE(state->closesOnOutsideTap());
    // A new download starts with a known progress of 0, not with an unknown one; it turns
    // indeterminate when it is given no value.
    EXPECT_FALSE(state->indeterminate());
    EXPECT_EQ(state->percentText(), QStringLiteral("0 %"));

    QSignalSpy changed(state.get(), &AppUpdateDialogState::progressChanged);
    // The percentage is rounded, with halves going up, and held within 0 and 100: 0.125 is 12.5
    // and shows 13, 0.004 is 0.4 and shows 0, 1.7 shows 100. No value gives an empty text.
    const struct {
        std::optional<double> value;
        const char *text;
    } cases[] = {{0.42, "42 %"}, {0.125, "13 %"}, {0.004, "0 %"}, {0.999, "100 %"},
                 {1.0, "100 %"}, {1.7, "100 %"},  {-0.2, "0 %"},  {std::nullopt, ""}};
    for (const auto &c : cases) {
        state->setProgress(c.value);
        EXPECT_EQ(state->percentText(), QString::fromUtf8(c.text));
        EXPECT_EQ(state->indeterminate(), !c.value.has_value());
    }
    // Each of the eight values differs from the one before, so each notifies. That includes 1.7
    // after 1.0, where the text stays "100 %": the comparison is on the value given, not on what
    // is shown.
    EXPECT_EQ(changed.count(), 8);
    state->setProgress(std::nullopt); // no change, no notification
    EXPECT_EQ(changed.count(), 8);

    // While downloading there is nothing to choose, so all three calls must pass without a signal.
    QSignalSpy chosen(state.get(), &AppUpdateDialogState::chosen);
    state->dismiss();
    state->chooseLater();
    state->chooseUpdate();
    EXPECT_EQ(chosen.count(), 0);
}

} // namespace
