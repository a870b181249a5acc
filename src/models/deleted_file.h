/*
 * Describes a deleted file by where it was and where it lies in the trash, and the index that
 * lists such files, with their JSON conversions. The times are kept as text and are not parsed
 * here.
 */
#pragma once

#include "models/file_tree.h"

namespace quillora {

using DeletedKind = FileTreeKind;

struct DeletedFile {
    std::string id;
    std::string name;
    DeletedKind kind { DeletedKind::File };
    std::string original_path;
    std::string trash_path;
    std::string deleted_at;
    std::optional<std::string> original_created_at;
    std::optional<std::string> original_updated_at;
    std::optional<std::string> extension;
};

struct TrashIndex {
    std::vector<DeletedFile> items;
};

Json to_json(DeletedFile const& item);
Json to_json(std::vector<DeletedFile> const& items);
Json to_json(TrashIndex const& index);
Decoded<DeletedFile> deleted_file_from_json(Json const& value, std::string pointer);
Decoded<TrashIndex> trash_index_from_json(Json const& value);

}
