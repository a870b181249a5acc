#pragma once

#include "app/command_table.h"
#include "models/results.h"

namespace quillora {

// The whole content of a text file the workspace may open.
Result<std::string> read_text_file(std::string const& path);

// A window of at most `max_bytes` (256 to 1 MiB, 64 KiB when absent) from `start_byte`,
// moved onto character boundaries so that the next window starts at this one's end.
Result<FileChunkResult> read_file_chunk(std::string const& path, std::optional<std::uint64_t> start_byte,
    std::optional<std::uint64_t> max_bytes);

// Replaces the file's content atomically, keeping its mode and any link in front of it. With
// `based_on` (the modification time the text was read or last saved at), a file that has another
// time now holds another program's version: it is backed up first, and no write happens when
// that fails; an empty `based_on` knows no version, so any file there is backed up. A file
// that is gone is written anew and the answer says so.
Result<SaveResult> write_text_file(std::string const& path, std::string const& content,
    std::optional<std::string> const& based_on = std::nullopt);

// A copy named after the local time in ".quillora-backup" beside the file; answers its path.
Result<std::string> backup_text_file(std::string const& path);

void register_text_file_commands(CommandTable& table);

}
