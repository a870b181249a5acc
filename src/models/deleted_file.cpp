/*
 * Converts records of deleted files, and the index that holds them, to JSON and back. The index is
 * an object with an "items" array rather than a bare array, and reading it goes through the
 * single-record reader for each item. One bad item fails the whole index.
 */
#include "models/deleted_file.h"

namespace quillora {

Json to_json(DeletedFile const& item)
{
    Json json = Json::object();
    json["id"] = item.id;
    json["name"] = item.name;
    json["kind"] = kind_name(item.kind);
    json["originalPath"] = item.original_path;
    json["trashPath"] = item.trash_path;
    json["deletedAt"] = item.deleted_at;
    json["originalCreatedAt"] = optional_json(item.original_created_at);
    json["originalUpdatedAt"] = optional_json(item.original_updated_at);
    json["extension"] = optional_json(item.extension);
    return json;
}

// Gives a bare array, in the order of the list; an empty list becomes [] and not null.
Json to_json(std::vector<DeletedFile> const& items)
{
    Json array = Json::array();
    for (auto const& item : items)
        array.push_back(to_json(item));
    return array;
}

Json to_json(TrashIndex const& index)
{
    Json json = Json::object();
    json["items"] = to_json(index.items);
    return json;
}

// `pointer` is the place of `value` in its document and is used only to locate errors.
Decoded<DeletedFile> deleted_file_from_json(Json const& value, std::string pointer)
{
    auto reader = TRY(ObjectReader::open(value, pointer));
    DeletedFile item;
    item.id = TRY(reader.required_string("id"));
    item.name = TRY(reader.required_string("name"));
    item.kind = TRY(read_kind(reader, "kind"));
    item.original_path = TRY(reader.required_string("originalPath"));
    item.trash_path = TRY(reader.required_string("trashPath"));
    item.deleted_at = TRY(reader.required_string("deletedAt"));
    // These three may be missing or null; the fields above must be present, and null is refused
    // for them.
    item.original_created_at = TRY(reader.optional_string("originalCreatedAt"));
    item.original_updated_at = TRY(reader.optional_string("originalUpdatedAt"));
    item.extension = TRY(reader.optional_string("extension"));
    return item;
}

Decoded<TrashIndex> trash_index_from_json(Json const& value)
{
    auto reader = TRY(ObjectReader::open(value, ""));
    Json const* items = TRY(reader.required_array("items"));
    TrashIndex index;
    index.items.reserve(items->size());
    // An error in the second item's name is reported under "/items/1/name".
    for (std::size_t i = 0; i < items->size(); ++i)
        index.items.push_back(TRY(deleted_file_from_json((*items)[i], "/items/" + std::to_string(i))));
    return index;
}

}
