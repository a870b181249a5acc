/*
 * Renders times as fixed-layout text, UTC along one path and local time along another. The UTC
 * calls end in the overload taking seconds and nanoseconds, which splits the seconds into a day
 * and a second of that day, then writes each field into a stack buffer through put_digits. The
 * local path takes its fields from localtime_r and leaves the layout to strftime. The only state
 * the two local functions lean on is the process's time zone, which local_now refreshes first.
 */
#include "utils/time.h"

#include <algorithm>
#include <chrono>
#include <string_view>

namespace quillora {

namespace {

// Writes `value` with at least `width` digits, zero-padded, and answers the end.
char* put_digits(char* out, std::uint64_t value, int width)
{
    // A 64-bit value has at most 20 digits. They are collected lowest first and copied out
    // backwards; no terminator is written.
    char digits[24];
    int length = 0;
    do {
        digits[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = length; i < width; ++i)
        *out++ = '0';
    while (length > 0)
        *out++ = digits[--length];
    return out;
}

}

std::string format_rfc3339_utc(std::int64_t seconds, long nanoseconds)
{
    // Written by hand: a tree scan formats two times per entry, and printf-style formatting
    // was a large part of its cost.
    using namespace std::chrono;
    std::int64_t const day_seconds = 86400;
    std::int64_t days = seconds / day_seconds;
    std::int64_t second_of_day = seconds % day_seconds;
    // Division truncates toward zero, so times before 1970 leave a negative remainder. For -1 the
    // pair 0 and -1 becomes day -1 and second 86399, which is 1969-12-31T23:59:59.
    if (second_of_day < 0) {
        second_of_day += day_seconds;
        --days;
    }
    year_month_day const date { sys_days { std::chrono::days { days } } };
    int const year = static_cast<int>(date.year());

    char text[64];
    char* out = text;
    // As "%04d": the sign counts toward the width.
    if (year < 0) {
        *out++ = '-';
        out = put_digits(out, static_cast<std::uint64_t>(-static_cast<std::int64_t>(year)), 3);
    } else {
        out = put_digits(out, static_cast<std::uint64_t>(year), 4);
    }
    *out++ = '-';
    out = put_digits(out, static_cast<unsigned>(date.month()), 2);
    *out++ = '-';
    out = put_digits(out, static_cast<unsigned>(date.day()), 2);
    *out++ = 'T';
    out = put_digits(out, static_cast<std::uint64_t>(second_of_day / 3600), 2);
    *out++ = ':';
    out = put_digits(out, static_cast<std::uint64_t>(second_of_day / 60 % 60), 2);
    *out++ = ':';
    out = put_digits(out, static_cast<std::uint64_t>(second_of_day % 60), 2);
    // Testing the coarsest unit first picks the shortest form: 5000000 prints as .005, 1500000 as
    // .001500 and 1500 as .000001500.
    if (nanoseconds > 0) {
        *out++ = '.';
        if (nanoseconds % 1000000 == 0)
            out = put_digits(out, static_cast<std::uint64_t>(nanoseconds / 1000000), 3);
        else if (nanoseconds % 1000 == 0)
            out = put_digits(out, static_cast<std::uint64_t>(nanoseconds / 1000), 6);
        else
            out = put_digits(out, static_cast<std::uint64_t>(nanoseconds), 9);
    }
    std::string_view const offset = "+00:00";
    out = std::copy(offset.begin(), offset.end(), out);
    return std::string(text, out);
}

std::string format_rfc3339_utc(struct timespec const& time)
{
    return format_rfc3339_utc(time.tv_sec, time.tv_nsec);
}

struct timespec current_time()
{
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

std::string now_rfc3339() { return format_rfc3339_utc(current_time()); }

struct tm local_now()
{
    // localtime_r alone may keep a zone read earlier; tzset picks up a changed TZ.
    tzset();
    time_t const now = time(nullptr);
    struct tm parts {};
    localtime_r(&now, &parts);
    return parts;
}

std::string local_backup_stamp()
{
    struct tm const now = local_now();
    char stamp[32];
    std::size_t length = strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &now);
    return std::string(stamp, length);
}

}
