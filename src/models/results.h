#pragma once

#include "models/file_tree.h"

namespace quillora {

struct SaveResult {
    bool ok { true };
    std::string saved_at;
    std::optional<std::string> updated_at;
    // Where another program's version went before this write replaced it.
    std::optional<std::string> backup_path;
    // The file was not there: another program deleted or moved it since the text was read.
    bool recreated { false };
};

struct FileChunkResult {
    std::string path;
    std::uint64_t start_byte { 0 };
    std::uint64_t end_byte { 0 };
    std::string text;
    bool eof { false };
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    std::uint64_t size_bytes { 0 };
};

struct FilePreviewPayload {
    std::string path;
    std::string title;
    std::string summary;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
};

struct WorkspaceSearchResult {
    std::string path;
    std::string name;
    std::string parent_path;
    std::string extension;
    std::string match_type;
    std::uint64_t match_count { 0 };
    std::uint64_t first_match_line { 0 };
    std::uint64_t first_match_column { 0 };
    std::uint64_t first_match_byte { 0 };
    std::string snippet;
    std::optional<std::string> updated_at;
};

struct FileWatchEvent {
    std::string event_type;
    std::vector<std::string> paths;
};

Json to_json(SaveResult const& result);
Json to_json(FileChunkResult const& result);
Json to_json(FilePreviewPayload const& preview);
// Written straight out rather than built as a document first: a search can answer thousands.
std::string to_compact_json(std::vector<WorkspaceSearchResult> const& results);
Json to_json(FileWatchEvent const& event);

}
