/*
 * Turns an absolute path into an opened image of the workspace, or refuses it. The path passes a
 * cheap extension check, is resolved to its real place, judged again there against the roots, and
 * only then opened; the bytes are read later from the opened file. The checks made here share one
 * refusal message, so the answer does not tell which of them failed.
 */
#include "commands/workspace_images.h"

#include "commands/config.h"
#include "utils/ignore_rules.h"
#include "utils/os_error.h"
#include "utils/path_utils.h"

#include <unistd.h>

#include <array>
#include <climits>
#include <utility>

namespace quillora {

namespace {

constexpr char const not_served_message[] = "不是工作区内的图片";

constexpr std::array<std::pair<std::string_view, char const*>, 6> content_types { {
    { "png", "image/png" },
    { "jpg", "image/jpeg" },
    { "jpeg", "image/jpeg" },
    { "gif", "image/gif" },
    { "webp", "image/webp" },
    { "svg", "image/svg+xml" },
} };

// Answers nullptr for a path without an extension or with one not in the table, which callers take
// as "not an image".
char const* content_type_of(std::string_view path)
{
    auto const lower = extension(path);
    if (!lower)
        return nullptr;
    for (auto const& [name, type] : content_types) {
        if (name == *lower)
            return type;
    }
    return nullptr;
}

bool inside_a_root(std::string const& real_path, std::vector<std::string> const& root_paths)
{
    // The roots are resolved too, because real_path has no links left in it. A root that cannot be
    // resolved is skipped, so the others still count.
    for (auto const& root : root_paths) {
        auto real_root = resolved_path(root);
        if (real_root && lies_inside(real_path, *real_root))
            return true;
    }
    return false;
}

// Where the descriptor really leads, as the kernel knows it.
Result<std::string> opened_path(int fd)
{
    std::string const link = "/proc/self/fd/" + std::to_string(fd);
    std::array<char, PATH_MAX> target {};
    ssize_t const length = readlink(link.c_str(), target.data(), target.size());
    if (length < 0)
        return last_os_error();
    // readlink adds no terminating NUL, so the string is built from the returned length.
    return std::string(target.data(), static_cast<std::size_t>(length));
}

}

Result<WorkspaceImage> open_workspace_image(std::string const& path, std::vector<std::string> const& root_paths)
{
    if (!path.starts_with('/') || !content_type_of(path))
        return make_error(not_served_message);
    // Judged before opening, so nothing outside the roots (a device, a FIFO) is even opened.
    std::string const real = TRY(resolved_path(path));
    // The type comes from the resolved name: a link "a.png" leading to "notes.txt" passes the
    // first check and is refused here.
    char const* content_type = content_type_of(real);
    if (!content_type || !inside_a_root(real, root_paths))
        return make_error(not_served_message);
    RegularFile file = TRY(open_regular_file(real, not_served_message));
    if (TRY(opened_path(file.descriptor.get())) != real || file.size() > max_workspace_image_bytes)
        return make_error(not_served_message);
    return WorkspaceImage { std::move(file), content_type };
}

Result<WorkspaceImage> open_workspace_image(std::string const& path)
{
    AppConfig const config = TRY(load_app_config());
    std::vector<std::string> roots;
    for (auto const& root : config.root_folders)
        roots.push_back(root.path);
    return open_workspace_image(path, roots);
}

Result<std::string> read_workspace_image(WorkspaceImage const& image)
{
    std::string bytes;
    std::size_t const length = TRY(read_regular_file(image.file, max_workspace_image_bytes, bytes));
    // The count that was read decides the length, whatever size the buffer was given.
    bytes.resize(length);
    return bytes;
}

}
