#pragma once

#include "models/deleted_file.h"
#include "utils/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillora {

inline constexpr char const trash_folder_name[] = ".quillora-trash";
inline constexpr char const trash_index_name[] = "trash-index.json";

// The root's own trash folder and its index file.
std::string trash_folder(std::string_view root);
std::string trash_index_path(std::string_view root);

// Makes the root's trash folder when missing. One that is a link or not a folder is refused:
// items and the index would land wherever it points.
Result<void> make_trash_folder(std::string_view root);

// A missing index reads as empty; an unreadable or malformed one fails with the system's or
// the JSON reader's message and is left as it is.
Result<TrashIndex> read_trash_index(std::string_view root);

// Makes the trash folder when missing and replaces the whole index atomically: a failed
// write leaves the previous index intact.
Result<void> write_trash_index(std::string_view root, std::vector<DeletedFile> const& items);

}
