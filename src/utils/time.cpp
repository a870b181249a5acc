#include "utils/time.h"

#include <cstdio>

namespace quillora {

std::string format_rfc3339_utc(std::int64_t seconds, long nanoseconds)
{
    time_t const whole = static_cast<time_t>(seconds);
    struct tm parts {};
    gmtime_r(&whole, &parts);

    char text[64];
    int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d",
        parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    if (nanoseconds > 0) {
        if (nanoseconds % 1000000 == 0)
            length += std::snprintf(text + length, sizeof text - length, ".%03ld", nanoseconds / 1000000);
        else if (nanoseconds % 1000 == 0)
            length += std::snprintf(text + length, sizeof text - length, ".%06ld", nanoseconds / 1000);
        else
            length += std::snprintf(text + length, sizeof text - length, ".%09ld", nanoseconds);
    }
    return std::string(text, length) + "+00:00";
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

}
