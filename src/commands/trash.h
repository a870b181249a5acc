#pragma once

#include "app/command_table.h"
#include "models/deleted_file.h"

namespace quillora {

// Moves a file or folder of the root into the root's trash folder and records it at the
// front of the index.
Result<DeletedFile> move_to_recently_deleted(std::string const& path, std::string const& root_path);

// The records of every root, newest first. A root whose index cannot be read is skipped with
// one line on standard error.
std::vector<DeletedFile> list_recently_deleted(std::vector<std::string> const& root_paths);

// Puts the item back at its old path, or beside it under a free "_恢复" name.
Result<DeletedFile> restore_deleted_file(std::string const& trash_id, std::string const& root_path);

// Hands the item to the desktop's Trash and forgets its record.
Result<void> permanently_delete_trash_item(std::string const& trash_id, std::string const& root_path);

void register_trash_commands(CommandTable& table);

}
