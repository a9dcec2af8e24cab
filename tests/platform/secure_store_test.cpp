#include "platform/secure_store.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

namespace {

// The real system keychain. The test command runs the suite in a private D-Bus session with an
// unlocked keyring of its own; without one these tests are skipped unless the run requires them.
class KeychainTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
            qEnvironmentVariableIsEmpty("ZVR_REQUIRE_KEYCHAIN"))
            GTEST_SKIP() << "no D-Bus session: run the suite through scripts/test.sh";
    }
    KeychainSecureStore keychain{QStringLiteral("Zentrovia Messenger tests")};
    const QString key = QStringLiteral("zvr_test_") + QUuid::createUuid().toString(QUuid::Id128);
};

TEST_F(KeychainTest, WriteReadReplaceAndRemove) {
    EXPECT_FALSE(runSync(keychain.read(key)).has_value());
    runSync(keychain.write(key, QStringLiteral(R"({"wordpress_logged_in_x":"jeton é"})")));
    EXPECT_EQ(runSync(keychain.read(key)).value_or(""),
              QStringLiteral(R"({"wordpress_logged_in_x":"jeton é"})"));
    runSync(keychain.write(key, QStringLiteral("{}")));
    EXPECT_EQ(runSync(keychain.read(key)).value_or(""), "{}");
    runSync(keychain.remove(key));
    EXPECT_FALSE(runSync(keychain.read(key)).has_value());
    // Removing what is not there is not a failure.
    runSync(keychain.remove(key));
}

// ---- a keyring that refuses or is missing -------------------------------------------------------
//
// Each case runs this program again in a private D-Bus session of its own: libsecret keeps the first
// bus a process meets, so one process cannot try a second. "locked": gnome-keyring with its login
// collection locked over the Secret Service's own interface (no display, so no prompt can unlock it);
// "missing": a bus that offers no Secret Service at all.

const char *const kChildMode = "ZVR_KEYCHAIN_FAILURE_CASE";

// A session bus like the user's, minus every activatable service.
const char *const kBareBus =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

TEST(KeychainFailure, ALockedOrMissingKeyringFailsInFrenchWithItsReason) {
    for (const char *tool : {"dbus-run-session", "gnome-keyring-daemon", "gdbus"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is needed";
    }
    for (const QString &mode : {QStringLiteral("locked"), QStringLiteral("missing")}) {
        SCOPED_TRACE(mode.toStdString());
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString runtime = home.filePath(QStringLiteral("run"));
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile bare(home.filePath(QStringLiteral("bare-bus.conf")));
        ASSERT_TRUE(bare.open(QIODevice::WriteOnly));
        bare.write(kBareBus);
        bare.close();

        const QString child = QStringLiteral("exec \"$0\" --gtest_filter=KeychainFailure.Child");
        QStringList arguments;
        if (mode == QLatin1String("locked")) {
            arguments << QStringLiteral("--") << QStringLiteral("sh") << QStringLiteral("-c")
                      << QStringLiteral("printf %s pass | gnome-keyring-daemon --unlock --components=secrets "
                                        ">/dev/null && gdbus call --session --dest org.freedesktop.secrets "
                                        "--object-path /org/freedesktop/secrets --method "
                                        "org.freedesktop.Secret.Service.Lock "
                                        "\"['/org/freedesktop/secrets/collection/login']\" >/dev/null && ") +
                             child;
        } else {
            arguments << QStringLiteral("--config-file=") + bare.fileName() << QStringLiteral("--")
                      << QStringLiteral("sh") << QStringLiteral("-c") << child;
        }
        arguments << QCoreApplication::applicationFilePath();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QString::fromLatin1(kChildMode), mode);
        // No display: the keyring's unlock prompt cannot show, as when the member dismisses it.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("dbus-run-session"), arguments);
        ASSERT_TRUE(process.waitForFinished(60000)) << "the child did not end";
        const QByteArray output = process.readAll();
        EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }
}

// Run by the test above, in its private session.
TEST(KeychainFailure, Child) {
    const QString mode = qEnvironmentVariable(kChildMode);
    if (mode.isEmpty())
        GTEST_SKIP() << "run by KeychainFailure.ALockedOrMissingKeyringFailsInFrenchWithItsReason";
    KeychainSecureStore keychain{QStringLiteral("Zentrovia Messenger tests")};
    const QString key = QStringLiteral("zvr_test_failure");
    const auto expectFailure = [](auto task, SecureStoreFailure::Reason reason, const QString &text) {
        try {
            runSync(std::move(task));
            ADD_FAILURE() << "expected the keyring to fail";
        } catch (const SecureStoreFailure &failure) {
            EXPECT_EQ(failure.reason(), reason);
            EXPECT_EQ(failure.display(), text) << "the system's own words stay in the log";
        }
    };
    if (mode == QLatin1String("locked")) {
        // A locked collection reads as holding nothing: the jar is simply empty.
        EXPECT_FALSE(runSync(keychain.read(key)).has_value());
        expectFailure(
            keychain.write(key, QStringLiteral("{}")), SecureStoreFailure::Reason::Locked,
            QStringLiteral("Stockage sécurisé indisponible : le trousseau du système est verrouillé."));
    } else {
        const QString absent = QStringLiteral(
            "Stockage sécurisé indisponible : aucun trousseau du système ne répond sur cet ordinateur.");
        expectFailure(keychain.read(key), SecureStoreFailure::Reason::Unavailable, absent);
        expectFailure(keychain.write(key, QStringLiteral("{}")), SecureStoreFailure::Reason::Unavailable,
                      absent);
        expectFailure(keychain.remove(key), SecureStoreFailure::Reason::Unavailable, absent);
    }
}

} // namespace
