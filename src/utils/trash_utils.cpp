/*
 * Keeps the record of deleted files as one JSON index inside a trash folder under the root, read
 * and replaced as a whole.
 */
#include "utils/trash_utils.h"

#include "models/record_file.h"
#include "utils/atomic_file.h"
#include "utils/file_io.h"
#include "utils/path_utils.h"


namespace quillora {

std::string trash_folder(std::string_view root) { return join_path(root, trash_folder_name); }

std::string trash_index_path(std::string_view root) { return join_path(trash_folder(root), trash_index_name); }

Result<void> make_trash_folder(std::string_view root)
{
    return create_own_folder(trash_folder(root), ".quillora-trash 必须是 RootFolder 内的文件夹");
}

Result<TrashIndex> read_trash_index(std::string_view root)
{
    auto index = TRY(read_record_file(trash_index_path(root), &trash_index_from_json));
    // A successful read that yields no index counts as an empty trash; a failed read has already
    // returned its error.
    return index.value_or(TrashIndex {});
}

Result<void> write_trash_index(std::string_view root, std::vector<DeletedFile> const& items)
{
    // Must come before the write: it makes the folder the index goes into, and stops here if a
    // link holds that name.
    TRY_VOID(make_trash_folder(root));
    // `items` becomes the entire index, so an entry the caller leaves out is dropped from it.
    TRY_VOID(atomic_replace_file(trash_index_path(root), dump_pretty(to_json(TrashIndex { items }))));
    return {};
}

}
