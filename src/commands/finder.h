#pragma once

#include "app/command_table.h"

#include <string>
#include <string_view>

namespace quillora {

// Only web and mail links leave the program: the trimmed text, ASCII lower-cased, must begin
// with "https://", "http://" or "mailto:".
bool is_openable_url(std::string_view url);

// Shows a file selected in its folder, or a folder itself, in the desktop's file manager;
// without one on the session bus, opens the folder with its default application.
Result<void> reveal_in_finder(std::string const& path);

// Hands an accepted link, exactly as received, to the user's default application.
Result<void> open_external_url(std::string const& url);

void register_finder_commands(CommandTable& table);

}
