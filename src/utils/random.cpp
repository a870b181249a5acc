/*
 * Fills 16 bytes from getrandom and shapes them into UUID text; a failed system call reaches the
 * caller as an error.
 */
#include "utils/random.h"

#include "utils/os_error.h"

#include <sys/random.h>

#include <cstdio>

namespace quillora {

Result<std::array<std::uint8_t, 16>> random_128_bits()
{
    std::array<std::uint8_t, 16> bytes {};
    std::size_t filled = 0;
    // A call may be interrupted or return fewer bytes than asked, so each round requests only the
    // rest.
    while (filled < bytes.size()) {
        ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return last_os_error();
        }
        filled += static_cast<std::size_t>(got);
    }
    return bytes;
}

Result<std::string> random_uuid_v4()
{
    auto bytes = TRY(random_128_bits());
    // Sets the version and variant bits: 0xAB becomes 0x4B here, and 0xFF becomes 0xBF in byte 8.
    bytes[6] = (bytes[6] & 0x0f) | 0x40;
    bytes[8] = (bytes[8] & 0x3f) | 0x80;
    // 32 hex digits, 4 hyphens and the terminating null.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
        bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7],
        bytes[8], bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return std::string(text);
}

}
