#include "utils/trash_utils.h"

#include "utils/atomic_file.h"
#include "utils/file_io.h"
#include "utils/path_utils.h"
#include "utils/text.h"

#include <sys/stat.h>

namespace quillora {

std::string trash_folder(std::string_view root) { return join_path(root, trash_folder_name); }

std::string trash_index_path(std::string_view root) { return join_path(trash_folder(root), trash_index_name); }

Result<TrashIndex> read_trash_index(std::string_view root)
{
    std::string const path = trash_index_path(root);
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return TrashIndex {};
    std::string text = TRY(read_file_bytes(path));
    if (!is_valid_utf8(text))
        return make_error("stream did not contain valid UTF-8");
    auto document = TRY(JsonDocument::parse(text, DuplicateKeys::Reject));
    auto index = trash_index_from_json(document.root());
    if (!index)
        return make_error(document.describe(index.error()));
    return std::move(index).value();
}

Result<void> write_trash_index(std::string_view root, std::vector<DeletedFile> const& items)
{
    TRY_VOID(create_directories(trash_folder(root)));
    return atomic_replace_file(trash_index_path(root), dump_pretty(to_json(TrashIndex { items })));
}

}
