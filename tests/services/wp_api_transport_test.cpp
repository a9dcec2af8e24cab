#include "platform/preferences.h"
#include "services/wp_api_service_testing.h"
#include "support/test_support.h"
#include "utils/app_error.h"

#include <QJsonArray>
#include <QJsonDocument>

using T = WpApiServiceTesting;

namespace {

class TransportTest : public SiteTest {
protected:
    QUrl uri(const QString &path) const { return T::siteUri(path); }
};

TEST_F(TransportTest, GetJsonReturnsDecodedValueOn200) {
    site->script("GET", "/wp-json/wp/v2/posts", SiteReply::rawJson(R"([{"id":1},{"id":2}])"));
    const QJsonValue value = runSync(T::getJson(uri("/wp-json/wp/v2/posts")));
    ASSERT_TRUE(value.isArray());
    EXPECT_EQ(value.toArray().size(), 2);
}

} // namespace
