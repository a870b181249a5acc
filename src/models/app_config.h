/*
 * Holds the settings as plain data, with a pair of functions that write them to JSON and read them
 * back. The root folders are the one required part; the rest may be absent.
 */
#pragma once

#include "models/root_folder.h"

namespace quillora {

struct AppConfig {
    std::vector<RootFolderPayload> root_folders;
    std::optional<std::string> selected_root_folder_id;
    std::optional<std::string> selected_folder_path;
    std::optional<std::string> selected_file_path;
    std::optional<std::vector<std::string>> pinned_file_paths;
    std::optional<std::string> layout_density;
    /* Kept as raw JSON: its inner shape is not checked when it is read. */
    std::optional<Json> custom_editor_layout;
    std::optional<std::string> editor_theme;
    std::optional<bool> sidebar_collapsed;
    std::optional<Json> last_workspace_state;
    std::optional<Json> tree_expansion;
    std::optional<Json> pane_widths;
};

Json to_json(AppConfig const& config);
Decoded<AppConfig> app_config_from_json(Json const& value);

}
