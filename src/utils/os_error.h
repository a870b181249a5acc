#pragma once

#include "utils/result.h"

#include <cerrno>
#include <string>

namespace quillora {

// The system's description of an errno value followed by " (os error N)",
// e.g. "No such file or directory (os error 2)".
std::string os_error_text(int error_number);

inline Error os_error(int error_number) { return Error { os_error_text(error_number) }; }

// Captures errno right after a failed system call.
inline Error last_os_error() { return os_error(errno); }

}
