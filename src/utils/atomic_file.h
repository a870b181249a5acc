#pragma once

#include "utils/result.h"

#include <string>
#include <string_view>

namespace quillora {

// A fresh, unpredictable sibling for a save to write first: the target's name, a dot, 16 random
// hex digits and ".quillora.tmp" ("quillora-write" in place of a name that is not UTF-8 or
// would make the temp name too long). The suffix keeps it out of trees, search and watch events.
Result<std::string> temp_path_for(std::string const& target);

// Replaces the file at `target` with `bytes` so that a crash or failure at any point leaves
// either the old or the new content: a temp file beside it, fsync, rename, fsync of the
// folder. The temp file is made new (nothing already at its name is opened, truncated or
// followed) and removed again on every failure. An existing file keeps its mode (and owner,
// where permitted); when `target` is a symbolic link, the link's final target is replaced and
// the link stays.
Result<void> atomic_replace_file(std::string const& target, std::string_view bytes);

}
