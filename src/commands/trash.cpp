#include "commands/trash.h"

#include "shell/glib_ptr.h"
#include "utils/file_io.h"
#include "utils/ignore_rules.h"
#include "utils/os_error.h"
#include "utils/path_utils.h"
#include "utils/text.h"
#include "utils/time.h"
#include "utils/trash_utils.h"
#include "utils/random.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <iterator>

namespace quillora {

namespace {

bool same_path(std::string_view a, std::string_view b) { return path_components(a) == path_components(b); }

// Where a root and its trash folder really are, links resolved. Every path a command is given
// or reads from the index is judged against these, so that a link planted in the workspace or
// a crafted index never leads a move outside the root.
struct RealPlaces {
    std::string root;
    std::string trash;
    std::string index;
};

Result<RealPlaces> real_places(std::string const& root_path)
{
    std::string root = TRY(resolved_path(root_path));
    // Judged by name below the real root: a trash folder that is itself a link lies elsewhere.
    std::string trash = join_path(root, trash_folder_name);
    std::string index = join_path(trash, trash_index_name);
    return RealPlaces { std::move(root), std::move(trash), std::move(index) };
}

// An item of the root's own (inside it, outside its trash folder), judged on `real`.
bool in_workspace(std::string_view real, RealPlaces const& places)
{
    return lies_inside(real, places.root) && !same_path(real, places.trash) && !lies_inside(real, places.trash);
}

// A trashed item: strictly inside the trash folder and not its index, judged on `real`.
bool in_trash(std::string_view real, RealPlaces const& places)
{
    return lies_inside(real, places.trash) && !same_path(real, places.index);
}

// `path` as `real_folders_path` gives it when `accepted` holds, else `refusal`.
Result<std::string> real_path_where(std::string const& path, RealPlaces const& places,
    bool (*accepted)(std::string_view, RealPlaces const&), char const* refusal)
{
    auto real = real_folders_path(path);
    if (!real || !accepted(*real, places))
        return make_error(refusal);
    return *std::move(real);
}

// "20260623_084005" from "2026-06-23T08:40:05…+00:00", so that the name and the record's
// deletedAt come from one reading of the clock.
std::string trash_stamp(std::string_view deleted_at)
{
    std::string stamp;
    for (char c : deleted_at.substr(0, 19)) {
        if (c >= '0' && c <= '9')
            stamp += c;
        else if (c == 'T')
            stamp += '_';
    }
    return stamp;
}

// Renames `from` to the first of `count` candidate paths that is free. The rename refuses a
// taken name itself, so nothing that appears meanwhile is ever replaced.
Result<std::string> rename_to_free_path(std::string const& from, int count, std::function<std::string(int)> const& candidate)
{
    for (int attempt = 0; attempt < count; ++attempt) {
        std::string target = candidate(attempt);
        if (TRY(rename_to_new_name(from, target)) == CreateOutcome::Created)
            return target;
    }
    return os_error(EEXIST);
}

constexpr int trash_candidates = 1000;

// Two items of one name deleted within the same second get a counter after the stamp.
std::string trash_candidate(std::string const& folder, std::string const& stamp, std::string const& name, int attempt)
{
    if (attempt == 0)
        return join_path(folder, stamp + "_" + name);
    return join_path(folder, stamp + "_" + std::to_string(attempt + 1) + "_" + name);
}

constexpr int restore_candidates = 1001;

// The old path, then "stem_恢复.ext", "stem_恢复_2.ext" … "stem_恢复_999.ext", then
// "stem_恢复_<Unix time>".
std::string restore_candidate(std::string const& original, int attempt)
{
    if (attempt == 0)
        return original;
    NameParts parts { "restored", std::nullopt };
    if (auto name = last_component(original))
        parts = split_extension(*name);
    std::string restored;
    if (attempt == restore_candidates - 1)
        restored = std::string(parts.stem) + "_恢复_" + std::to_string(std::time(nullptr));
    else
        restored = insert_before_extension(parts, attempt > 1 ? "_恢复_" + std::to_string(attempt) : "_恢复");
    return join_path(parent_path(original).value_or(""), restored);
}

struct TakenRecord {
    DeletedFile record;
    std::vector<DeletedFile> others; // the rest of the index, in order
};

// The record with `trash_id` taken out of the root's index; nothing is written yet.
Result<TakenRecord> take_record(std::string const& root_path, std::string const& trash_id)
{
    TrashIndex index = TRY(read_trash_index(root_path));
    auto found = std::find_if(index.items.begin(), index.items.end(), [&](DeletedFile const& item) { return item.id == trash_id; });
    if (found == index.items.end())
        return make_error("最近删除项目不存在");
    DeletedFile record = std::move(*found);
    index.items.erase(found);
    return TakenRecord { std::move(record), std::move(index.items) };
}

// Whether the root's index on disk lists `trash_id`. After a failed index write it tells
// whether the new index was already in place (only the sync of its folder failed); an index
// that cannot be read lists nothing.
bool index_lists(std::string const& root_path, std::string const& trash_id)
{
    auto index = read_trash_index(root_path);
    return index && std::any_of(index->items.begin(), index->items.end(), [&](DeletedFile const& item) { return item.id == trash_id; });
}

// The index with `record` in front of `others`. When the write fails after the new index was
// already in place (only the sync of its folder failed), the old one is put back.
Result<void> write_index_with(std::string const& root_path, DeletedFile const& record, std::vector<DeletedFile> const& others)
{
    std::vector<DeletedFile> items;
    items.reserve(others.size() + 1);
    items.push_back(record);
    items.insert(items.end(), others.begin(), others.end());
    if (auto written = write_trash_index(root_path, items); !written) {
        if (index_lists(root_path, record.id))
            (void)write_trash_index(root_path, others);
        return written.release_error();
    }
    return {};
}

// The freedesktop.org Trash through GIO: no shell, no script, and GLib's own message on failure.
Result<void> move_to_system_trash(std::string const& path)
{
    GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    GError* raw_error = nullptr;
    if (g_file_trash(file.get(), nullptr, &raw_error))
        return {};
    GErrorPtr error(raw_error);
    std::string message = error && error->message ? std::string(trim_unicode_whitespace(error->message)) : "";
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED))
        return make_error("无法调用系统废纸篓: " + message);
    if (message.empty())
        return make_error("移动到系统废纸篓失败");
    return make_error(message);
}

}

Result<DeletedFile> move_to_recently_deleted(std::string const& path, std::string const& root_path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return make_error("待删除项目不存在");
    if (same_path(path, root_path))
        return make_error("RootFolder 入口不能移到最近删除");
    constexpr char const* outside_root = "只能删除 RootFolder 内部项目";
    if (!lies_inside(path, root_path))
        return make_error(outside_root);
    // Inside by name may still be outside for real, through a linked folder.
    RealPlaces const places = TRY(real_places(root_path));
    auto const real = real_folders_path(path);
    if (!real || !lies_inside(*real, places.root))
        return make_error(outside_root);
    // The index and the items already deleted are not moved again: that would lose their records.
    if (!in_workspace(*real, places))
        return make_error(".quillora-trash 内的项目不能移到最近删除");

    std::string const folder = trash_folder(root_path);
    TRY_VOID(make_trash_folder(root_path));
    // Read before moving, so that a damaged index leaves the item where it was.
    TrashIndex index = TRY(read_trash_index(root_path));

    DeletedFile record;
    record.id = "trash_" + TRY(random_uuid_v4());
    record.name = file_name(path);
    record.kind = S_ISDIR(info.st_mode) ? DeletedKind::Directory : DeletedKind::File;
    record.original_path = path;
    record.deleted_at = now_rfc3339();
    MetadataTimes const times = metadata_times(path);
    record.original_created_at = times.created;
    record.original_updated_at = times.updated;
    record.extension = extension(path);

    // The record is written before the item moves: a crash in between leaves a record whose
    // item is still in place (a permanent delete cleans it up), never an item hidden in the
    // trash folder with no record.
    std::string const stamp = trash_stamp(record.deleted_at);
    for (int attempt = 0; attempt < trash_candidates; ++attempt) {
        record.trash_path = trash_candidate(folder, stamp, record.name, attempt);
        if (entry_exists(record.trash_path))
            continue;
        TRY_VOID(write_index_with(root_path, record, index.items));
        auto moved = rename_to_new_name(path, record.trash_path);
        if (moved && *moved == CreateOutcome::Created)
            return record;
        // The move failed, or the name was taken meanwhile: the record goes again.
        (void)write_trash_index(root_path, index.items);
        if (!moved)
            return moved.release_error();
    }
    return os_error(EEXIST);
}

std::vector<DeletedFile> list_recently_deleted(std::vector<std::string> const& root_paths)
{
    std::vector<DeletedFile> items;
    for (auto const& root : root_paths) {
        auto index = read_trash_index(root);
        if (!index) {
            std::fprintf(stderr, "[recently-deleted:list] skip unreadable trash index for %s: %s\n", root.c_str(),
                index.error().message.c_str());
            continue;
        }
        std::move(index->items.begin(), index->items.end(), std::back_inserter(items));
    }
    std::stable_sort(items.begin(), items.end(),
        [](DeletedFile const& a, DeletedFile const& b) { return a.deleted_at > b.deleted_at; });
    return items;
}

Result<DeletedFile> restore_deleted_file(std::string const& trash_id, std::string const& root_path)
{
    auto [record, others] = TRY(take_record(root_path, trash_id));
    RealPlaces const places = TRY(real_places(root_path));
    std::string const item
        = TRY(real_path_where(record.trash_path, places, in_trash, "恢复只能处理当前工作区 .quillora-trash 内的项目"));
    std::string const original
        = TRY(real_path_where(record.original_path, places, in_workspace, "只能恢复到 RootFolder 内部"));
    // The folder it came from may have been deleted since.
    if (auto parent = parent_path(original); parent && !parent->empty())
        TRY_VOID(create_directories(*parent));
    std::string const restored = TRY(rename_to_free_path(item, restore_candidates,
        [&](int attempt) { return restore_candidate(original, attempt); }));
    if (auto written = write_trash_index(root_path, others); !written) {
        // A record left in the index must still find its item in the trash folder.
        if (index_lists(root_path, record.id))
            (void)rename_to_new_name(restored, item);
        return written.release_error();
    }
    return record;
}

Result<void> permanently_delete_trash_item(std::string const& trash_id, std::string const& root_path)
{
    auto [record, others] = TRY(take_record(root_path, trash_id));
    // The item itself is never followed: a link in the trash folder is what goes, not its target.
    if (!entry_exists(record.trash_path)) {
        std::fprintf(stderr, "[recently-deleted:orphan-index] trash entity missing, clean index only: %s\n",
            record.trash_path.c_str());
    } else {
        RealPlaces const places = TRY(real_places(root_path));
        std::string const item = TRY(
            real_path_where(record.trash_path, places, in_trash, "永久删除只能处理当前工作区 .quillora-trash 内的项目"));
        TRY_VOID(move_to_system_trash(item));
    }
    return write_trash_index(root_path, others);
}

void register_trash_commands(CommandTable& table)
{
    add_text_command(table, "move_to_recently_deleted", move_to_recently_deleted, "path", "rootPath");
    table.add("list_recently_deleted", { "rootPaths" }, [](CommandArgs& args, AppContext&) {
        std::vector<std::string> root_paths = args.text_list("rootPaths");
        if (auto rejected = args.rejection())
            return *rejected;
        return Reply { ReplyKind::Ok, dump_compact(to_json(list_recently_deleted(root_paths))) };
    });
    add_text_command(table, "restore_deleted_file", restore_deleted_file, "trashId", "rootPath");
    add_text_command(table, "permanently_delete_trash_item", permanently_delete_trash_item, "trashId", "rootPath");
}

}
