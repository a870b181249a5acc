#pragma once

#include "app/command_table.h"
#include "models/file_tree.h"

namespace quillora {

// A new empty file; a name without any dot gets ".md", an empty one is "新建笔记".
Result<FileTreeNode> create_file(std::string const& parent_path, std::string const& requested_name);

// A new empty note named after the local date and weekday, "-N" added while the name is taken.
Result<FileTreeNode> create_unique_markdown_file(std::string const& parent_path);

// Gives a file or folder a new last component; answers the new path.
Result<std::string> rename_path(std::string const& old_path, std::string const& new_name);

// Moves a file or folder into another folder of the same root with one rename, never over an
// existing entry; pins in the settings follow it. Answers the new path.
Result<std::string> move_path(std::string const& source_path, std::string const& target_folder);

// A copy beside the file named "stem 副本.ext", "stem 副本 2.ext", ….
Result<FileTreeNode> duplicate_file(std::string const& path);

// Removes a file that holds nothing but white space; false when it is missing or has text.
Result<bool> delete_empty_file_if_exists(std::string const& path);

void register_file_op_commands(CommandTable& table);

}
