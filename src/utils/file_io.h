#pragma once

#include "utils/result.h"

#include <string>
#include <sys/types.h>

namespace quillora {

// The whole file's bytes; failures as the system's text.
Result<std::string> read_file_bytes(std::string const& path);

// fsync of the folder that holds `path`, so that a name just made or replaced there lasts.
Result<void> sync_parent_folder(std::string const& path);

// Like `mkdir -p`: every missing folder is made with `mode` (before the umask); an existing
// folder is fine.
Result<void> create_directories(std::string const& path, mode_t mode = 0777);

// Whether anything is at this name, a dangling link included (the test O_EXCL makes).
bool entry_exists(std::string const& path);

// What taking a name that must be free came to: taken, or already someone else's.
enum class CreateOutcome { Created, NameTaken };

// An empty file made with O_EXCL and `mode` (before the umask).
Result<CreateOutcome> create_new_file(std::string const& path, mode_t mode = 0666);

// rename(2) to a name that must be free (RENAME_NOREPLACE).
Result<CreateOutcome> rename_to_new_name(std::string const& from, std::string const& to);

// A copy of `source`'s content and permission bits under a name that must be free, synced
// with its folder before it is reported made; a copy that fails half way is removed again.
Result<CreateOutcome> copy_to_new_file(std::string const& source, std::string const& destination);

}
