#pragma once

#include "utils/result.h"

#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>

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
// the link stays. `before_replace`, when given, runs once the new content is safely on disk and
// just before it takes the target's place; its failure leaves the target as it was. Answers the
// new file's own times, as written (a stat of the target afterwards could see another
// program's file).
using BeforeReplace = std::function<Result<void>()>;
Result<struct statx> atomic_replace_file(std::string const& target, std::string_view bytes, BeforeReplace const& before_replace = {});

}
