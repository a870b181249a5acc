#include "utils/os_error.h"

#include <cstring>

namespace quillora {

std::string os_error_text(int error_number)
{
    char buffer[256];
    // GNU strerror_r may return a static string instead of filling the buffer.
    char const* text = strerror_r(error_number, buffer, sizeof buffer);
    return std::string(text) + " (os error " + std::to_string(error_number) + ")";
}

}
