/*
 * Checks that Json::keysInOrder follows a path of keys through raw JSON text and lists the keys of
 * the object it reaches as the text orders them, an order QJsonObject does not keep.
 */
#include "utils/json_key_order.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonKeysInOrder, FollowsThePathAndKeepsTheTextsOrder) {
    struct Case {
        const char *text;
        QStringList path;
        // An empty list means an object without keys; nullopt means the path ends at no object, be
        // it an array, a string that merely contains JSON, or a missing key.
        std::optional<QStringList> keys;
    };
    const QList<Case> cases{
        {R"({"b": 1, "a": {"z": 1, "y": 2}})", {}, QStringList{"b", "a"}},
        {R"({"b": 1, "a": {"z": 1, "y": [{"x": "}"}]}})", {"a"}, QStringList{"z", "y"}},
        {R"( { "a" : { "k\"ey" : { } , "b" : "x" } } )", {"a"}, QStringList{"k\"ey", "b"}},
        {R"({"a": {}})", {"a"}, QStringList{}},
        // A repeated key keeps its first place; a repeated step is read in its last value, as Qt does.
        {R"({"a": {"q": 1, "p": 2, "q": 3}})", {"a"}, QStringList{"q", "p"}},
        {R"({"a": {"old": 1}, "b": 2, "a": {"new": 1, "newer": 2}})", {"a"}, QStringList{"new", "newer"}},
        {R"({"a": {"b": {"d": 1, "c": 2}}})", {"a", "b"}, QStringList{"d", "c"}},
        {R"({"a": []})", {"a"}, std::nullopt},
        {R"({"a": "{\"x\": 1}"})", {"a"}, std::nullopt},
        {R"({"b": {}})", {"a"}, std::nullopt},
        {R"([{"a": {}}])", {}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Json::keysInOrder(c.text, c.path), c.keys);
    }
}

} // namespace
