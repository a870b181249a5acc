/*
 * Converts a tree of files and directories to JSON and back. The node and list functions call each
 * other, so the recursion goes as deep as the tree. On reading, a JSON pointer grows along with
 * it, so an error deep in the tree still names its exact place.
 */
#include "models/file_tree.h"

namespace quillora {

char const* kind_name(FileTreeKind kind) { return kind == FileTreeKind::File ? "file" : "directory"; }

Decoded<FileTreeKind> read_kind(ObjectReader const& reader, char const* key)
{
    std::string kind = TRY(reader.required_kind(key));
    // required_kind has already refused other texts, so what is not "file" can only be
    // "directory".
    return kind == "file" ? FileTreeKind::File : FileTreeKind::Directory;
}

Json to_json(FileTreeNode const& node)
{
    Json json = Json::object();
    json["id"] = node.id;
    json["name"] = node.name;
    json["path"] = node.path;
    json["kind"] = kind_name(node.kind);
    json["extension"] = optional_json(node.extension);
    // No child list is written as null, an empty one as []; reading keeps the two apart.
    json["children"] = node.children ? to_json(*node.children) : Json(nullptr);
    json["updatedAt"] = optional_json(node.updated_at);
    json["createdAt"] = optional_json(node.created_at);
    json["size"] = optional_json(node.size);
    json["pinned"] = optional_json(node.pinned);
    return json;
}

Json to_json(std::vector<FileTreeNode> const& nodes)
{
    Json array = Json::array();
    for (auto const& node : nodes)
        array.push_back(to_json(node));
    return array;
}

Decoded<FileTreeNode> file_tree_node_from_json(Json const& value, std::string pointer)
{
    auto reader = TRY(ObjectReader::open(value, pointer));
    FileTreeNode node;
    node.id = TRY(reader.required_string("id"));
    node.name = TRY(reader.required_string("name"));
    node.path = TRY(reader.required_string("path"));
    node.kind = TRY(read_kind(reader, "kind"));
    node.extension = TRY(reader.optional_string("extension"));
    // The pointer is null when "children" is missing or null, and node.children then stays unset.
    if (Json const* children = TRY(reader.optional_array("children")))
        node.children = TRY(file_tree_nodes_from_json(*children, reader.pointer_of("children")));
    node.updated_at = TRY(reader.optional_string("updatedAt"));
    node.created_at = TRY(reader.optional_string("createdAt"));
    node.size = TRY(reader.optional_u64("size"));
    node.pinned = TRY(reader.optional_bool("pinned"));
    return node;
}

Decoded<std::vector<FileTreeNode>> file_tree_nodes_from_json(Json const& array, std::string const& pointer)
{
    std::vector<FileTreeNode> nodes;
    nodes.reserve(array.size());
    // With the pointer "/children", the first node gets "/children/0" and its own children
    // "/children/0/children".
    for (std::size_t i = 0; i < array.size(); ++i)
        nodes.push_back(TRY(file_tree_node_from_json(array[i], pointer + "/" + std::to_string(i))));
    return nodes;
}

}
