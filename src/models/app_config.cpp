/*
 * Converts the application settings to JSON and back. Both directions use the same key names, so a
 * key changed in one function must be changed in the other or the setting is lost on the next
 * round trip. Reading stops at the first value of the wrong type and answers its error; keys that
 * are not read here have no place in AppConfig and are not written back.
 */
#include "models/app_config.h"

namespace quillora {

Json to_json(AppConfig const& config)
{
    Json roots = Json::array();
    for (auto const& root : config.root_folders)
        roots.push_back(to_json(root));

    Json json = Json::object();
    json["rootFolders"] = std::move(roots);
    // An unset value is written as null, which the reader below takes the same way as a missing
    // key.
    json["selectedRootFolderId"] = optional_json(config.selected_root_folder_id);
    json["selectedFolderPath"] = optional_json(config.selected_folder_path);
    json["selectedFilePath"] = optional_json(config.selected_file_path);
    json["pinnedFilePaths"] = optional_json(config.pinned_file_paths);
    json["layoutDensity"] = optional_json(config.layout_density);
    json["customEditorLayout"] = optional_json(config.custom_editor_layout);
    json["editorTheme"] = optional_json(config.editor_theme);
    json["sidebarCollapsed"] = optional_json(config.sidebar_collapsed);
    json["lastWorkspaceState"] = optional_json(config.last_workspace_state);
    json["treeExpansion"] = optional_json(config.tree_expansion);
    json["paneWidths"] = optional_json(config.pane_widths);
    return json;
}

Decoded<AppConfig> app_config_from_json(Json const& value)
{
    // The empty pointer stands for the document's root, so the pointers built from it match those
    // recorded by JsonDocument.
    auto reader = TRY(ObjectReader::open(value, ""));
    AppConfig config;
    Json const* roots = TRY(reader.required_array("rootFolders"));
    config.root_folders.reserve(roots->size());
    // Each folder is given its own pointer, such as "/rootFolders/2" for the third, so that an
    // error can be placed in the text.
    for (std::size_t i = 0; i < roots->size(); ++i)
        config.root_folders.push_back(TRY(root_folder_from_json((*roots)[i], "/rootFolders/" + std::to_string(i))));
    config.selected_root_folder_id = TRY(reader.optional_string("selectedRootFolderId"));
    config.selected_folder_path = TRY(reader.optional_string("selectedFolderPath"));
    config.selected_file_path = TRY(reader.optional_string("selectedFilePath"));
    config.pinned_file_paths = TRY(reader.optional_strings("pinnedFilePaths"));
    config.layout_density = TRY(reader.optional_string("layoutDensity"));
    // Taken over as it stands, with no type check, so there is no error to pass on.
    config.custom_editor_layout = reader.optional_any("customEditorLayout");
    config.editor_theme = TRY(reader.optional_string("editorTheme"));
    config.sidebar_collapsed = TRY(reader.optional_bool("sidebarCollapsed"));
    config.last_workspace_state = reader.optional_any("lastWorkspaceState");
    config.tree_expansion = reader.optional_any("treeExpansion");
    config.pane_widths = reader.optional_any("paneWidths");
    return config;
}

}
