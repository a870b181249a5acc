#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace quillora {

// RFC 3339 in UTC with "+00:00"; the fraction appears only when non-zero, with 3, 6 or 9
// digits (the fewest that keep every non-zero digit).
std::string format_rfc3339_utc(std::int64_t seconds, long nanoseconds);
std::string format_rfc3339_utc(struct timespec const& time);

struct timespec current_time();
std::string now_rfc3339();

// The local wall-clock time now, in the zone TZ names at this moment.
struct tm local_now();

// The local time now as backup names carry it: "%Y%m%d-%H%M%S".
std::string local_backup_stamp();

}
