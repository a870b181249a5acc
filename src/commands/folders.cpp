/*
 * Picks folders through the context's picker, creates them on disk, and answers with payloads or a
 * scanned tree. Both creating functions go through make_folder, which holds the name checks and
 * the mkdir; they differ in how they treat missing parents and in what they build from the new
 * path. Picking nothing is a success with an empty optional, while a null picker is an error.
 */
#include "commands/folders.h"

#include "commands/tree_nodes.h"
#include "utils/file_io.h"
#include "utils/name_rules.h"
#include "utils/os_error.h"
#include "utils/path_utils.h"
#include "utils/text.h"
#include "utils/time.h"

#include <sys/stat.h>

namespace quillora {

namespace {

Result<std::optional<std::string>> choose_folder(FolderPicker* picker)
{
    if (!picker)
        return make_error(no_display_message);
    return picker->choose_folder();
}

enum class MissingParents { Create, Fail };

// The name checks come before the first write, so a refused name leaves no new parent folders
// behind. Parents made here stay if the later mkdir fails.
Result<std::string> make_folder(std::string const& parent, std::string const& folder_name, MissingParents missing_parents)
{
    if (trim_unicode_whitespace(folder_name).empty())
        return make_error("文件夹名称不能为空");
    std::string_view const name = TRY(checked_new_name(folder_name));
    TRY_VOID(check_name_shown(name));
    std::string path = join_path(parent, name);
    if (entry_exists(path))
        return make_error("同名文件夹已存在");
    if (missing_parents == MissingParents::Create) {
        // For "/a/b" and "c" this makes "/a/b" and leaves "c" to mkdir. A bare relative name has
        // no folder above it, so there is nothing to make.
        if (auto above = parent_path(path); above && !above->empty())
            TRY_VOID(create_directories(*above));
    }
    // mkdir itself refuses a name that appeared since the test above.
    if (mkdir(path.c_str(), 0777) != 0)
        return errno == EEXIST ? make_error("同名文件夹已存在") : last_os_error();
    return path;
}

}

// The id is the path's text, so picking the same path again gives the same id; last_opened_at
// comes from the clock on each call.
RootFolderPayload root_payload(std::string const& path)
{
    RootFolderPayload root;
    root.id = path_to_string(path);
    root.name = file_name(path);
    root.path = root.id;
    root.order = 0;
    root.last_opened_at = now_rfc3339();
    return root;
}

Result<std::optional<RootFolderPayload>> select_root_folder(FolderPicker* picker)
{
    auto chosen = TRY(choose_folder(picker));
    if (!chosen)
        return std::optional<RootFolderPayload> {};
    return std::optional<RootFolderPayload> { root_payload(*chosen) };
}

Result<std::optional<std::string>> select_parent_folder(FolderPicker* picker)
{
    auto chosen = TRY(choose_folder(picker));
    if (!chosen)
        return std::optional<std::string> {};
    return std::optional<std::string> { path_to_string(*chosen) };
}

Result<RootFolderPayload> create_root_folder(std::string const& parent_path, std::string const& folder_name)
{
    std::string path = TRY(make_folder(parent_path, folder_name, MissingParents::Create));
    return root_payload(path);
}

Result<FileTreeNode> create_child_folder(std::string const& parent_path, std::string const& folder_name)
{
    // With a missing parent, mkdir fails and its system error becomes the answer.
    std::string path = TRY(make_folder(parent_path, folder_name, MissingParents::Fail));
    return directory_node(path, file_name(path), metadata_times(path), {});
}

void register_folder_commands(CommandTable& table)
{
    table.add("select_root_folder", {},
        [](CommandArgs&, AppContext& context) { return reply_with(select_root_folder(context.folder_picker)); });
    table.add("select_parent_folder", {},
        [](CommandArgs&, AppContext& context) { return reply_with(select_parent_folder(context.folder_picker)); });
    // Both parameters are strings, so the compiler would not notice these two keys being swapped.
    add_text_command(table, "create_root_folder", create_root_folder, "parentPath", "folderName");
    add_text_command(table, "create_child_folder", create_child_folder, "parentPath", "folderName");
    // The rejection is tested before the scan, so a rejected request never reaches the disk.
    table.add("read_directory_tree", { "rootPath" }, [](CommandArgs& args, AppContext&) {
        std::string root = args.text("rootPath");
        if (auto rejected = args.rejection())
            return *rejected;
        // Written as the scan goes: the same text reply_with would give, for a fraction of the memory.
        auto tree = scan_tree_json(root);
        if (!tree)
            return Reply { ReplyKind::Failed, tree.error().message };
        return Reply { ReplyKind::Ok, std::move(tree).value() };
    });
}

}
