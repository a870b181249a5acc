#pragma once

#include "app/command_table.h"
#include "commands/tree_scan.h"
#include "models/root_folder.h"

namespace quillora {

// A folder as a workspace root: id and path its text, name its last component, order 0,
// opened now, no tree.
RootFolderPayload root_payload(std::string const& path);

Result<std::optional<RootFolderPayload>> select_root_folder(FolderPicker* picker);
Result<std::optional<std::string>> select_parent_folder(FolderPicker* picker);

// A new folder named `folder_name` (trimmed) under `parent_path`, with every missing folder above it.
Result<RootFolderPayload> create_root_folder(std::string const& parent_path, std::string const& folder_name);
// A new folder in an existing `parent_path`.
Result<FileTreeNode> create_child_folder(std::string const& parent_path, std::string const& folder_name);

// Also answers `read_directory_tree` with scan_tree_json.
void register_folder_commands(CommandTable& table);

}
