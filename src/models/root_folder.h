/*
 * Declares a root folder's record and its conversions to and from JSON; an unset optional stays
 * distinct from false or an empty value.
 */
#pragma once

#include "models/file_tree.h"

namespace quillora {

struct RootFolderPayload {
    std::string id;
    std::string name;
    std::string path;
    std::int32_t order { 0 };
    std::optional<bool> pinned;
    std::optional<bool> hidden;
    std::optional<std::string> last_opened_at;
    std::optional<std::vector<FileTreeNode>> tree;
};

Json to_json(RootFolderPayload const& root);
Decoded<RootFolderPayload> root_folder_from_json(Json const& value, std::string pointer);

}
