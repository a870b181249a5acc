#pragma once

#include "app/command_table.h"
#include "models/root_folder.h"

namespace quillora {

// A folder as a workspace root: id and path its text, name its last component, order 0,
// opened now, no tree.
RootFolderPayload root_payload(std::string const& path);

Result<std::optional<RootFolderPayload>> select_root_folder(FolderPicker* picker);
Result<std::optional<std::string>> select_parent_folder(FolderPicker* picker);

void register_folder_commands(CommandTable& table);

}
