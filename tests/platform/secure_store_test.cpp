#include "platform/secure_store.h"
#include "support/test_support.h"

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

} // namespace
