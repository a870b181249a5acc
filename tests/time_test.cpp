/*
 * Checks UTC formatting against the C library's calendar and fixed strings, and checks that the
 * local time follows TZ. The zone test changes TZ for two short scopes and compares the results
 * after both have ended.
 */
#include "support/temp_folder.h"
#include "utils/time.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace quillora;
using namespace quillora::testing;

namespace {

// The plain library route, to hold the hand-written formatter to.
std::string formatted_by_the_library(std::int64_t seconds)
{
    time_t const whole = static_cast<time_t>(seconds);
    struct tm parts {};
    gmtime_r(&whole, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d+00:00", parts.tm_year + 1900, parts.tm_mon + 1,
        parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

}

TEST(Rfc3339, DatesAgreeWithTheLibraryCalendar)
{
    // 2100 is no leap year, so the second after 4107542399 must be March 1. The negative values
    // test rounding toward the earlier day: -1 is 1969-12-31T23:59:59.
    std::int64_t const seconds[] = { 0, -1, -86400, -86401, 59, 951782400 /* 2000-02-29 */, 4107542399 /* 2100-02-28T23:59:59 */,
        4107542400, 253402300799 /* 9999-12-31T23:59:59 */, -62135596800 /* 0001-01-01 */, 1700000000 };
    for (auto s : seconds)
        EXPECT_EQ(format_rfc3339_utc(s, 0), formatted_by_the_library(s)) << s;
}

TEST(Rfc3339, FractionsUseTheFewestOfThreeSixOrNineDigits)
{
    struct Case {
        long nanoseconds;
        char const* expected;
    };
    // 5000000 ns is 5 ms and fits three digits, 120000 ns is 120 µs and needs six, and 7 ns needs
    // all nine; zero drops the fraction.
    Case const cases[] = {
        { 0, "2023-11-14T22:13:20+00:00" },
        { 5000000, "2023-11-14T22:13:20.005+00:00" },
        { 120000, "2023-11-14T22:13:20.000120+00:00" },
        { 7, "2023-11-14T22:13:20.000000007+00:00" },
        { 999999999, "2023-11-14T22:13:20.999999999+00:00" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(format_rfc3339_utc(1700000000, c.nanoseconds), c.expected);
}

TEST(LocalTime, FollowsTheZoneNamedNow)
{
    struct tm far_east {};
    struct tm far_west {};
    {
        ScopedEnv zone("TZ", "XEST-14");
        far_east = local_now();
    }
    {
        ScopedEnv zone("TZ", "XWST+12");
        far_west = local_now();
    }
    // TZ has its old value again, but the C library may keep the last zone until tzset() reads it.
    tzset();
    EXPECT_EQ(far_east.tm_gmtoff, 14 * 3600);
    EXPECT_EQ(far_west.tm_gmtoff, -12 * 3600);
    // Twenty-six hours apart: never the same calendar day.
    EXPECT_NE(far_east.tm_yday + 1000 * far_east.tm_year, far_west.tm_yday + 1000 * far_west.tm_year);
}
