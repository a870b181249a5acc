#pragma once

#include "app/command_table.h"
#include "models/results.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillora {

// Where `needle` first occurs in `haystack`, as a byte offset into the unlowered haystack: a
// case-exact occurrence wins; otherwise both are lower-cased and the lowered offset is taken
// back to the first character boundary that covers it.
std::optional<std::size_t> find_case_insensitive_byte(std::string_view haystack, std::string_view needle);

// Every file of `file_paths` (in that order) that holds the query, or failing that all of its
// tokens, case-insensitively. Files that cannot be searched are skipped without a word.
std::vector<WorkspaceSearchResult> search_workspace(std::vector<std::string> const& file_paths, std::string_view query);

void register_search_commands(CommandTable& table);

}
