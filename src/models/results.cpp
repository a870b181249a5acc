/*
 * Writes result records as JSON in two ways. The to_json overloads fill an insertion-ordered
 * object, so the order of their assignments is the order of keys in the output. Search results
 * skip the document: to_compact_json appends each record to one string, with small lambdas
 * handling quotes and commas.
 */
#include "models/results.h"

namespace quillora {

Json to_json(SaveResult const& result)
{
    Json json = Json::object();
    json["ok"] = result.ok;
    json["savedAt"] = result.saved_at;
    json["updatedAt"] = optional_json(result.updated_at);
    json["backupPath"] = optional_json(result.backup_path);
    json["recreated"] = result.recreated;
    return json;
}

Json to_json(FileChunkResult const& result)
{
    Json json = Json::object();
    json["path"] = result.path;
    json["startByte"] = result.start_byte;
    json["endByte"] = result.end_byte;
    json["text"] = result.text;
    json["eof"] = result.eof;
    json["createdAt"] = optional_json(result.created_at);
    json["updatedAt"] = optional_json(result.updated_at);
    json["sizeBytes"] = result.size_bytes;
    return json;
}

Json to_json(FilePreviewPayload const& preview)
{
    Json json = Json::object();
    json["path"] = preview.path;
    json["title"] = preview.title;
    json["summary"] = preview.summary;
    json["createdAt"] = optional_json(preview.created_at);
    json["updatedAt"] = optional_json(preview.updated_at);
    return json;
}

std::string to_compact_json(std::vector<WorkspaceSearchResult> const& results)
{
    std::string out = "[";
    // Growing a large answer step by step would copy it several times over.
    std::size_t estimate = 2;
    // The 256 allows for keys, punctuation, numbers and the fields not measured here. Escaping can
    // exceed the estimate, and the string then grows as usual. Fields of 20, 8, 11 and 60 bytes
    // reserve 2 + 256 + 99 = 357.
    for (auto const& result : results)
        estimate += 256 + result.path.size() + result.name.size() + result.parent_path.size() + result.snippet.size();
    out.reserve(estimate);
    // Names go out unescaped, so pass only literals without quotes, backslashes or control
    // characters.
    auto const key = [&out](char const* name) {
        out += '"';
        out += name;
        out += "\":";
    };
    // Ends with a comma, as count does, so neither can write an object's last member.
    auto const text = [&](char const* name, std::string_view value) {
        key(name);
        append_json_string(out, value);
        out += ',';
    };
    auto const count = [&](char const* name, std::uint64_t value) {
        key(name);
        out += std::to_string(value);
        out += ',';
    };
    for (auto const& result : results) {
        // Before the first object only the opening bracket is there, so no separator is due; no
        // results give "[]".
        if (out.size() > 1)
            out += ',';
        out += '{';
        text("path", result.path);
        text("name", result.name);
        text("parentPath", result.parent_path);
        text("extension", result.extension);
        text("matchType", result.match_type);
        count("matchCount", result.match_count);
        count("firstMatchLine", result.first_match_line);
        count("firstMatchColumn", result.first_match_column);
        count("firstMatchByte", result.first_match_byte);
        text("snippet", result.snippet);
        // The last member, written without text() so that no comma precedes the closing brace.
        key("updatedAt");
        if (result.updated_at)
            append_json_string(out, *result.updated_at);
        else
            out += "null";
        out += '}';
    }
    out += ']';
    return out;
}

Json to_json(FileWatchEvent const& event)
{
    Json json = Json::object();
    json["eventType"] = event.event_type;
    json["paths"] = event.paths;
    return json;
}

}
