#pragma once

#include <map>
#include <string>
#include <sys/types.h>

namespace quillora::testing {

// What one non-folder entry holds: its permission bits and its bytes (a link's target text).
struct EntryState {
    mode_t mode { 0 };
    bool is_link { false };
    std::string bytes;

    bool operator==(EntryState const&) const = default;
};

// Every entry below `root` but folders, by path relative to it: a raw walk, hidden names
// and temp files included, so anything a command leaves behind shows.
using TreeSnapshot = std::map<std::string, EntryState>;
TreeSnapshot snapshot_tree(std::string const& root);

// The relative paths of a snapshot, one a line, for failure messages.
std::string describe(TreeSnapshot const& tree);

}
