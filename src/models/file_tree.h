/*
 * Defines the node of a file tree and its JSON conversions, along with the file-or-directory kind
 * and the helper for optional values that other models share. A node owns its children by value,
 * so copying one copies the whole subtree.
 */
#pragma once

#include "models/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillora {

enum class FileTreeKind { File, Directory };

char const* kind_name(FileTreeKind kind);
Decoded<FileTreeKind> read_kind(ObjectReader const& reader, char const* key);

struct FileTreeNode {
    std::string id;
    std::string name;
    std::string path;
    FileTreeKind kind { FileTreeKind::File };
    std::optional<std::string> extension;
    // Unset differs from an empty list. The vector is what lets a node contain its own type.
    std::optional<std::vector<FileTreeNode>> children;
    std::optional<std::string> updated_at;
    std::optional<std::string> created_at;
    std::optional<std::uint64_t> size;
    std::optional<bool> pinned;
};

Json to_json(FileTreeNode const& node);
Json to_json(std::vector<FileTreeNode> const& nodes);
Decoded<FileTreeNode> file_tree_node_from_json(Json const& value, std::string pointer);
Decoded<std::vector<FileTreeNode>> file_tree_nodes_from_json(Json const& array, std::string const& pointer);

// Optional values are always written, as null when absent.
template<typename T>
Json optional_json(std::optional<T> const& value)
{
    return value ? Json(*value) : Json(nullptr);
}

}
