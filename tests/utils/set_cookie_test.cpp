/*
 * Checks how SetCookieLine::parse reads one Set-Cookie line against a given moment. Each table row
 * is parsed with the same fixed time, then its name, its raw value, whether it has expired and
 * whether it carries a value are compared. The last two are separate results: an unexpired cookie
 * may still carry nothing.
 */
#include "utils/set_cookie.h"

#include <gtest/gtest.h>

namespace {

// Passed to parse in place of the clock, so the expiry cases give the same result on any day. The
// dates in the table are placed around this instant, in UTC.
const QDateTime kNow = QDateTime::fromString(QStringLiteral("2026-12-16T12:00:00Z"), Qt::ISODate);

struct CookieCase {
    const char *line;
    const char *name; ///< nullptr: the line is skipped
    const char *value;
    bool expired;
    // True only for a cookie that is still alive and whose value is not empty, "+" or "deleted",
    // the marks of a cleared cookie.
    bool carriesValue;
};

class SetCookieLineTest : public testing::TestWithParam<CookieCase> {};

TEST_P(SetCookieLineTest, Reads) {
    const CookieCase &c = GetParam();
    const std::optional<SetCookieLine> cookie = SetCookieLine::parse(c.line, kNow);
    // Returns before the null name and value would be used to build strings; the two flags of such
    // a row are not looked at.
    if (!c.name) {
        EXPECT_FALSE(cookie.has_value());
        return;
    }
    // Must stop the test on failure, since the lines below dereference the optional.
    ASSERT_TRUE(cookie.has_value());
    EXPECT_EQ(cookie->name.toStdString(), c.name);
    EXPECT_EQ(cookie->value.toStdString(), c.value);
    EXPECT_EQ(cookie->expired, c.expired);
    EXPECT_EQ(cookie->carriesValue(), c.carriesValue);
}

// The value starts after the first equals sign, so "va=lue" stays whole; blanks around name and
// value go, and percent escapes stay encoded. An expiry equal to the current moment already counts
// as past: 11:59:59 and 12:00:00 are both expired, the next day is not. A date that cannot be read
// sets no expiry, and a Max-Age too large for a 64-bit integer leaves the cookie alive.
INSTANTIATE_TEST_SUITE_P(
    Lines, SetCookieLineTest,
    testing::Values(
        CookieCase{"wordpress_logged_in_abc=camille%7C1; path=/; HttpOnly", "wordpress_logged_in_abc",
                   "camille%7C1", false, true},
        CookieCase{" name = va=lue ; Path=/", "name", "va=lue", false, true},
        CookieCase{"novalue; path=/", nullptr, nullptr, false, false},
        CookieCase{"=orphan", nullptr, nullptr, false, false},
        CookieCase{"  =x", nullptr, nullptr, false, false},
        // How WordPress clears its cookies, through PHP: a blank written "+", a year in the past.
        CookieCase{"wordpress_logged_in_abc=+; expires=Mon, 16-Dec-2025 12:00:00 GMT; Max-Age=0; path=/",
                   "wordpress_logged_in_abc", "+", true, false},
        // How PHP clears a cookie set to the empty text.
        CookieCase{"wp_x=deleted; expires=Thu, 01-Jan-1970 00:00:01 GMT; Max-Age=0", "wp_x", "deleted", true,
                   false},
        CookieCase{"a=+", "a", "+", false, false}, CookieCase{"a=", "a", "", false, false},
        CookieCase{"a=deleted", "a", "deleted", false, false},
        // A real value that expires is no cookie brought either.
        CookieCase{"a=tok; Expires=Thu, 01 Jan 1970 00:00:00 GMT", "a", "tok", true, false},
        CookieCase{"a=tok; max-age=-1", "a", "tok", true, false},
        CookieCase{"a=tok; Max-Age=00", "a", "tok", true, false},
        CookieCase{"a=tok; Expires=Thu, 17 Dec 2026 12:00:00 GMT", "a", "tok", false, true},
        CookieCase{"a=tok; Expires=Wed, 16 Dec 2026 11:59:59 GMT", "a", "tok", true, false},
        CookieCase{"a=tok; Expires=Wed, 16 Dec 2026 12:00:00 GMT", "a", "tok", true, false},
        // Max-Age wins over Expires, in either order; a Max-Age that does not read is ignored.
        CookieCase{"a=tok; Max-Age=3600; Expires=Thu, 01 Jan 1970 00:00:00 GMT", "a", "tok", false, true},
        CookieCase{"a=tok; Expires=Thu, 17 Dec 2026 12:00:00 GMT; Max-Age=0", "a", "tok", true, false},
        CookieCase{"a=tok; Max-Age=soon; Expires=Thu, 01 Jan 1970 00:00:00 GMT", "a", "tok", true, false},
        CookieCase{"a=tok; Max-Age=99999999999999999999999", "a", "tok", false, true},
        CookieCase{"a=tok; Expires=un jour", "a", "tok", false, true},
        CookieCase{"a=tok; expires=Thursday, 01-Jan-70 00:00:01 GMT", "a", "tok", true, false},
        CookieCase{"a=tok; expires=Thu Jan  1 00:00:01 1970", "a", "tok", true, false}));

} // namespace
