/*
 * Converts a root folder to JSON and back under the same keys. Decoding stops at the first field
 * that fails, so the caller gets a complete record or one error.
 */
#include "models/root_folder.h"

namespace quillora {

Json to_json(RootFolderPayload const& root)
{
    Json json = Json::object();
    json["id"] = root.id;
    json["name"] = root.name;
    json["path"] = root.path;
    json["order"] = root.order;
    json["pinned"] = optional_json(root.pinned);
    json["hidden"] = optional_json(root.hidden);
    json["lastOpenedAt"] = optional_json(root.last_opened_at);
    json["tree"] = root.tree ? to_json(*root.tree) : Json(nullptr);
    return json;
}

Decoded<RootFolderPayload> root_folder_from_json(Json const& value, std::string pointer)
{
    auto reader = TRY(ObjectReader::open(value, pointer));
    RootFolderPayload root;
    root.id = TRY(reader.required_string("id"));
    root.name = TRY(reader.required_string("name"));
    root.path = TRY(reader.required_string("path"));
    root.order = TRY(reader.required_i32("order"));
    root.pinned = TRY(reader.optional_bool("pinned"));
    root.hidden = TRY(reader.optional_bool("hidden"));
    root.last_opened_at = TRY(reader.optional_string("lastOpenedAt"));
    // A missing or null tree leaves the optional unset, while an empty array still goes to the
    // node decoder. The tree's own pointer is passed on so that a node's error can name its full
    // place.
    if (Json const* tree = TRY(reader.optional_array("tree")))
        root.tree = TRY(file_tree_nodes_from_json(*tree, reader.pointer_of("tree")));
    return root;
}

}
