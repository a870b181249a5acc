#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillora {

// The ignore list applied to one name: the twelve names, the ".quillora.tmp" suffix, hidden
// names. `dot_dot_allowed` keeps ".." (for whole-path tests).
bool is_ignored_name(std::string_view name, bool dot_dot_allowed = false);

// The entry at this path is skipped: its last component is ignored, missing or not UTF-8.
bool should_ignore(std::string_view path);

// Any component of the normalised path, the root's own ancestors included, is ignored.
bool has_ignored_component(std::string_view path);

// The lower-cased extension of the last component; absent when there is none or it is not UTF-8.
std::optional<std::string> extension(std::string_view path);

bool is_viewable_file(std::string_view path);
bool is_supported_text_file(std::string_view path);
bool is_image_file(std::string_view path);

}
