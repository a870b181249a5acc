#pragma once

#include "app/command_table.h"
#include "models/results.h"

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quillora {

// Where `needle` first occurs in `haystack`, as a byte offset into the unlowered haystack: a
// case-exact occurrence wins; otherwise both are lower-cased and the lowered offset is taken
// back to the first character boundary that covers it.
std::optional<std::size_t> find_case_insensitive_byte(std::string_view haystack, std::string_view needle);

struct SearchOptions {
    // Threads that read and search files; 0 for one per usable core.
    std::size_t threads { 0 };
    // Lower every file whole before looking, the plain way, even where the query can be found
    // in the content as it is; the answer is the same.
    bool always_lower { false };
    // Once requested, no further files are read and the answer is incomplete.
    std::stop_token stop;
};

// Every file of `file_paths` (in that order) that holds the query, or failing that all of its
// tokens, case-insensitively. Files that cannot be searched are skipped without a word.
std::vector<WorkspaceSearchResult> search_workspace(
    std::vector<std::string> const& file_paths, std::string_view query, SearchOptions const& options = {});

void register_search_commands(CommandTable& table);

}
