#pragma once

#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillora {

// A path as text: bytes that are not UTF-8 become U+FFFD. This is a node's id and path.
std::string path_to_string(std::string_view path);

// The last component, or absent for "/", "..", "." and the empty path (trailing "/" and inner
// "." components do not count).
std::optional<std::string_view> last_component(std::string_view path);

// The last component as text; "Untitled" when there is none or it is not UTF-8.
std::string file_name(std::string_view path);

// A file name cut at its last dot: "a.b.MD" is "a.b" and "MD"; ".md" and "README" have no
// extension, "a." has the empty one.
struct NameParts {
    std::string_view stem;
    std::optional<std::string_view> extension;
};
NameParts split_extension(std::string_view name);

// The name with `suffix` put between its stem and its extension: "Plan" and "MD" with " 副本"
// give "Plan 副本.MD".
std::string insert_before_extension(NameParts const& parts, std::string_view suffix);

// The folder that holds the last component ("/" for a top-level entry), absent when none.
std::optional<std::string> parent_path(std::string_view path);

// "parent/name"; a name that begins with "/" replaces the parent.
std::string join_path(std::string_view parent, std::string_view name);

// `path` lies strictly below `folder`, component by component; a ".." below `folder` never counts.
bool lies_inside(std::string_view path, std::string_view folder);

// The normalised components: "/" for the root, "." only when leading, ".." kept, empty and
// inner "." components dropped.
std::vector<std::string_view> path_components(std::string_view path);

struct MetadataTimes {
    std::optional<std::string> created;
    std::optional<std::string> updated;
    std::optional<std::uint64_t> size;
};

// Birth time (or a copy of the modification time), modification time and, for a regular
// file, the size; links followed; every value absent when the path cannot be examined.
MetadataTimes metadata_times(std::string const& path);

// The same values from a statx answer already at hand (asked with STATX_BASIC_STATS | STATX_BTIME).
MetadataTimes metadata_times(struct statx const& info);

}
