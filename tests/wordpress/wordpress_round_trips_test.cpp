// In how many round trips the site client hears from a real WordPress: the requests that do not wait
// for each other leave together, through a proxy that gives every request a round trip of 300 ms.

#include "services/wp_api_service_testing.h"
#include "support/delaying_proxy.h"
#include "support/real_wordpress.h"

#include <QUrl>
#include <chrono>

using T = WpApiServiceTesting;

namespace {

constexpr std::chrono::milliseconds kRoundTrip{300};

class WordPressRoundTripsTest : public RealWordPressTest {
protected:
    /// From here on the client reaches the site through the proxy, as its own host still.
    void throughProxy() {
        const QUrl site(wp.origin);
        proxy = std::make_unique<DelayingProxy>(site.host(), quint16(site.port()), kRoundTrip);
        ASSERT_TRUE(proxy->listen());
        T::setSettings(proxy->origin(), site.authority());
    }
    std::string chain() const { return proxy->deepestChain().join(" → ").toStdString(); }

    WpApiService api;
    std::unique_ptr<DelayingProxy> proxy;
};

TEST_F(WordPressRoundTripsTest, ASignedInMemberIsKnownInTwoRoundTrips) {
    // Signed in directly; the profile is then read through the slow link. A plain WordPress has no
    // profile route of the plugin: its 404 and the session's nonce are asked together, then the
    // member with that nonce.
    ASSERT_TRUE(runSync(api.loginMember("camille", "motdepasse", false)));
    throughProxy();
    const MemberProfileRecord profile = runSync(api.fetchMemberProfile());
    EXPECT_EQ(profile.userId(), wp.memberId("camille"));
    EXPECT_EQ(profile.shownName(), "Camille Laurent");
    EXPECT_EQ(proxy->exchanges().size(), 3);
    EXPECT_EQ(proxy->longestChain(), 2) << chain();
}

} // namespace
