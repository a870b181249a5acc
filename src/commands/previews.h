#pragma once

#include "app/command_table.h"
#include "models/results.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillora {

// One Markdown or HTML line reduced to plain text: tags, entities, heading and quote marks,
// list markers, emphasis marks and link targets removed. Empty when the line carries no text.
std::string strip_markdown_line(std::string_view line);

// The file name without a ".markdown" or ".md" ending (case-sensitive).
std::string display_title_from_path(std::string_view path);

// Title and summary from the head of a file: the first heading, and up to `max_lines` lines
// of text outside code fences. Images are answered without being opened.
Result<FilePreviewPayload> read_file_preview(std::string const& path, std::optional<std::uint64_t> max_bytes,
    std::optional<std::uint64_t> max_lines);

void register_preview_commands(CommandTable& table);

}
