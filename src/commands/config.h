#pragma once

#include "app/command_table.h"
#include "models/app_config.h"

namespace quillora {

// $XDG_CONFIG_HOME (or ~/.config)/com.velmo.quillora/quillora-config.json; the folder is made
// when missing.
Result<std::string> config_path();

Result<AppConfig> load_app_config();
Result<void> save_app_config(AppConfig const& config);

void register_config_commands(CommandTable& table);

}
