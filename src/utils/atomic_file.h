#pragma once

#include "utils/result.h"

#include <string>
#include <string_view>

namespace quillora {

// The sibling a save writes first: the target's name + ".quillora.tmp", or
// "quillora-write.quillora.tmp" when the name is not UTF-8.
std::string temp_path_for(std::string const& target);

// Replaces the file at `target` with `bytes` so that a crash or failure at any point leaves
// either the old or the new content: a temp file beside it, fsync, rename, fsync of the
// folder. An existing file keeps its mode (and owner, where permitted); when `target` is a
// symbolic link, the link's final target is replaced and the link stays.
Result<void> atomic_replace_file(std::string const& target, std::string_view bytes);

}
