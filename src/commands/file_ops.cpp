#include "commands/file_ops.h"

#include "commands/config.h"
#include "commands/tree_nodes.h"
#include "utils/file_io.h"
#include "utils/ignore_rules.h"
#include "utils/name_rules.h"
#include "utils/os_error.h"
#include "utils/path_utils.h"
#include "utils/text.h"
#include "utils/time.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillora {

namespace {

constexpr int max_dated_counter = 9999;
constexpr int max_copy_counter = 9999;

// "2026年06月23日星期二": the local calendar date and weekday.
std::string local_date_name()
{
    static constexpr char const* weekdays[] = { "星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六" };
    struct tm const today = local_now();
    char name[64];
    int length = std::snprintf(name, sizeof name, "%04d年%02d月%02d日%s", today.tm_year + 1900, today.tm_mon + 1,
        today.tm_mday, weekdays[today.tm_wday]);
    return std::string(name, static_cast<std::size_t>(length));
}

// "Plan 副本.MD" for the first copy, then "Plan 副本 2.MD" and on.
std::string copy_name(NameParts const& parts, int counter)
{
    return insert_before_extension(parts, counter > 1 ? " 副本 " + std::to_string(counter) : " 副本");
}

// The folder that holds a path the user may rename or copy, refused for an ignored name or a
// path without a folder, in that order.
Result<std::string> folder_of_changeable(std::string const& path, char const* ignored_message, char const* no_folder_message)
{
    if (should_ignore(path))
        return make_error(ignored_message);
    auto parent = parent_path(path);
    if (!parent)
        return make_error(no_folder_message);
    return *std::move(parent);
}

bool is_folder(std::string const& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool is_same_or_inside(std::string_view path, std::string_view folder) { return path == folder || lies_inside(path, folder); }

// The real path of the settings' root that holds `real_source` and, at any depth or as itself,
// `real_target`; the refusal says which of the two lies outside.
Result<std::string> root_holding_both(AppConfig const& config, std::string const& real_source, std::string const& real_target)
{
    bool source_in_a_root = false;
    for (auto const& root : config.root_folders) {
        auto real_root = resolved_path(root.path);
        if (!real_root || !lies_inside(real_source, *real_root))
            continue;
        source_in_a_root = true;
        if (is_same_or_inside(real_target, *real_root))
            return *std::move(real_root);
    }
    return make_error(source_in_a_root ? "只能移动到同一资料夹内的文件夹" : "要移动的项目不在资料夹内");
}

// Pins name files by the paths the page knows them by, as written; those at or below `from`
// move to `to`.
bool relocate_pins(AppConfig& config, std::string const& from, std::string const& to)
{
    if (!config.pinned_file_paths)
        return false;
    bool moved = false;
    for (auto& pin : *config.pinned_file_paths) {
        if (pin != from && !pin.starts_with(from + "/"))
            continue;
        pin = to + pin.substr(from.size());
        moved = true;
    }
    return moved;
}

}

Result<FileTreeNode> create_file(std::string const& parent_path, std::string const& requested_name)
{
    std::string name(trim_unicode_whitespace(requested_name));
    if (name.empty())
        name = "新建笔记";
    if (name.find('.') == std::string::npos)
        name += ".md";
    TRY_VOID(checked_new_name(name));
    TRY_VOID(check_name_shown(name));
    std::string const path = join_path(parent_path, name);
    if (TRY(create_new_file(path)) == CreateOutcome::NameTaken)
        return make_error("同名文件已存在");
    return file_node_from_path(path);
}

Result<FileTreeNode> create_unique_markdown_file(std::string const& parent_path)
{
    if (!is_folder(parent_path))
        return make_error("目标文件夹不存在");
    std::string const date = local_date_name();
    for (int counter = 0; counter <= max_dated_counter; ++counter) {
        std::string const base = join_path(parent_path, counter == 0 ? date : date + "-" + std::to_string(counter));
        std::string const path = base + ".md";
        if (entry_exists(path) || entry_exists(base))
            continue;
        // A note made since the test above keeps its name; this one moves on.
        if (TRY(create_new_file(path)) == CreateOutcome::Created)
            return file_node_from_path(path);
    }
    return make_error("无法生成可用的新建文件名");
}

Result<std::string> rename_path(std::string const& old_path, std::string const& new_name)
{
    std::string_view const name = TRY(checked_new_name(new_name));
    struct stat info {};
    if (stat(old_path.c_str(), &info) != 0)
        return make_error("要重命名的文件或文件夹不存在");
    std::string const parent = TRY(folder_of_changeable(old_path, "该路径不允许重命名", "无法获取父路径"));
    TRY_VOID(check_name_shown(name));
    std::string const new_path = join_path(parent, name);
    constexpr char const* name_taken = "目标名称已存在";
    if (entry_exists(new_path))
        return make_error(name_taken);
    // The rename itself refuses a name taken since the test above.
    if (TRY(rename_to_new_name(old_path, new_path)) == CreateOutcome::NameTaken)
        return make_error(name_taken);
    return path_to_string(new_path);
}

Result<std::string> move_path(std::string const& source_path, std::string const& target_folder)
{
    // A relative path would be judged against whatever folder the host happens to run in.
    if (!source_path.starts_with('/') || !target_folder.starts_with('/'))
        return make_error("路径必须是绝对路径");
    struct stat source_info {};
    if (lstat(source_path.c_str(), &source_info) != 0)
        return make_error("要移动的文件或文件夹不存在");
    if (should_ignore(source_path))
        return make_error("该路径不允许移动");
    struct stat target_info {};
    if (stat(target_folder.c_str(), &target_info) != 0)
        return make_error("目标文件夹不存在");
    if (!S_ISDIR(target_info.st_mode))
        return make_error("目标不是文件夹");

    // Judged where the names really lead, so a link cannot carry the item out of its root.
    AppConfig config = TRY(load_app_config());
    std::string const real_source = TRY(real_folders_path(source_path));
    std::string const real_target = TRY(resolved_path(target_folder));
    std::string const root = TRY(root_holding_both(config, real_source, real_target));
    if (has_ignored_component(std::string_view(real_target).substr(root == "/" ? 0 : root.size())))
        return make_error("目标文件夹不允许使用");
    if (is_same_or_inside(real_target, real_source))
        return make_error("不能把文件夹移动到它自身或它的子文件夹中");
    if (parent_path(real_source) == real_target)
        return make_error("已在该文件夹中");
    // rename(2) cannot cross a file system, and a copy that stops half way is no move.
    if (source_info.st_dev != target_info.st_dev)
        return make_error("不能跨文件系统移动");

    std::string const name(*last_component(real_source));
    constexpr char const* name_taken = "目标文件夹中已有同名项目";
    if (entry_exists(join_path(real_target, name)))
        return make_error(name_taken);
    if (TRY(rename_to_new_name(real_source, join_path(real_target, name))) == CreateOutcome::NameTaken)
        return make_error(name_taken);

    std::string const new_path = join_path(target_folder, name);
    // The move stands even when the pins cannot be written: the page saves its pins after every move.
    if (relocate_pins(config, source_path, new_path))
        (void)save_app_config(config);
    return path_to_string(new_path);
}

Result<FileTreeNode> duplicate_file(std::string const& path)
{
    constexpr char const* not_a_file = "当前只支持复制文件";
    // Tested on the name first only so that the refusals come in their order.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return make_error("要复制的文件不存在");
    if (!S_ISREG(info.st_mode))
        return make_error(not_a_file);
    std::string const parent = TRY(folder_of_changeable(path, "该路径不允许复制", "无法获取父目录"));
    RegularFile const source = TRY(open_regular_file(path, not_a_file));
    std::string const name = file_name(path);
    NameParts const parts = split_extension(name);
    for (int counter = 1; counter <= max_copy_counter; ++counter) {
        std::string const copy = join_path(parent, copy_name(parts, counter));
        if (TRY(copy_to_new_file(source, copy)) == CreateOutcome::Created)
            return file_node_from_path(copy);
    }
    return make_error("无法生成可用的副本文件名");
}

Result<bool> delete_empty_file_if_exists(std::string const& path)
{
    constexpr char const* not_a_file = "只能清理空文件，不能删除文件夹";
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return false;
    if (!S_ISREG(info.st_mode))
        return make_error(not_a_file);
    if (should_ignore(path))
        return make_error("该路径不允许删除");
    std::string const content = TRY(read_file_bytes(path, not_a_file));
    if (!is_valid_utf8(content))
        return make_error("stream did not contain valid UTF-8");
    if (!trim_unicode_whitespace(content).empty())
        return false;
    if (unlink(path.c_str()) != 0)
        return last_os_error();
    return true;
}

void register_file_op_commands(CommandTable& table)
{
    add_text_command(table, "create_file", create_file, "parentPath", "fileName");
    add_text_command(table, "create_unique_markdown_file", create_unique_markdown_file, "parentPath");
    add_text_command(table, "delete_empty_file_if_exists", delete_empty_file_if_exists, "path");
    add_text_command(table, "rename_path", rename_path, "oldPath", "newName");
    add_text_command(table, "move_path", move_path, "sourcePath", "targetFolder");
    add_text_command(table, "duplicate_file", duplicate_file, "path");
}

}
