#pragma once

#include "utils/result.h"

#include <string>
#include <sys/types.h>

namespace quillora {

// The whole file's bytes; failures as the system's text.
Result<std::string> read_file_bytes(std::string const& path);

// Like `mkdir -p`: every missing folder is made with `mode` (before the umask); an existing
// folder is fine.
Result<void> create_directories(std::string const& path, mode_t mode = 0777);

}
