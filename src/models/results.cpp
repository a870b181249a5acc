#include "models/results.h"

namespace quillora {

Json to_json(SaveResult const& result)
{
    Json json = Json::object();
    json["ok"] = result.ok;
    json["savedAt"] = result.saved_at;
    json["updatedAt"] = optional_json(result.updated_at);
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

Json to_json(WorkspaceSearchResult const& result)
{
    Json json = Json::object();
    json["path"] = result.path;
    json["name"] = result.name;
    json["parentPath"] = result.parent_path;
    json["extension"] = result.extension;
    json["matchType"] = result.match_type;
    json["matchCount"] = result.match_count;
    json["firstMatchLine"] = result.first_match_line;
    json["firstMatchColumn"] = result.first_match_column;
    json["firstMatchByte"] = result.first_match_byte;
    json["snippet"] = result.snippet;
    json["updatedAt"] = optional_json(result.updated_at);
    return json;
}

Json to_json(std::vector<WorkspaceSearchResult> const& results)
{
    Json array = Json::array();
    for (auto const& result : results)
        array.push_back(to_json(result));
    return array;
}

Json to_json(FileWatchEvent const& event)
{
    Json json = Json::object();
    json["eventType"] = event.event_type;
    json["paths"] = event.paths;
    return json;
}

}
