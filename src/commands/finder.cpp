#include "commands/finder.h"

#include "utils/text.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <array>

namespace quillora {

namespace {

constexpr char const rejected_url_message[] = "只允许打开 http、https 或 mailto 链接";
constexpr char const file_manager_name[] = "org.freedesktop.FileManager1";
constexpr char const file_manager_path[] = "/org/freedesktop/FileManager1";
// A file manager that is started on demand answers well within this; a hung one must not
// hold the window for the bus's default 25 seconds.
constexpr int file_manager_timeout_ms = 5000;

std::string file_uri(std::string const& path)
{
    // Resolves a relative path against the working folder, as a file manager would.
    g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
    g_autofree char* uri = g_file_get_uri(file);
    return uri;
}

std::string folder_of(std::string const& path)
{
    g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
    g_autoptr(GFile) parent = g_file_get_parent(file);
    g_autofree char* folder = g_file_get_path(parent ? parent : file);
    return folder;
}

bool is_regular_file(std::string const& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// ShowItems selects the item in its folder, ShowFolders opens the folder itself. False when
// there is no session bus or no file manager on it.
bool ask_file_manager(char const* method, std::string const& uri)
{
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return false;
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&uris, "s", uri.c_str());
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(bus, file_manager_name, file_manager_path,
        file_manager_name, method, g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
        file_manager_timeout_ms, nullptr, nullptr);
    return reply != nullptr;
}

// The launcher declining (no application for the link, a path that does not exist) is the
// system's answer, not ours to report; only a handler that could not be started is an error.
Result<void> launch_default_handler(std::string const& uri)
{
    g_autoptr(GError) error = nullptr;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error))
        return {};
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED) || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND))
        return {};
    return make_error(error->message);
}

}

bool is_openable_url(std::string_view url)
{
    std::string const scheme_test = to_lower_ascii(trim_unicode_whitespace(url));
    constexpr std::array<std::string_view, 3> accepted { "https://", "http://", "mailto:" };
    for (auto prefix : accepted) {
        if (std::string_view(scheme_test).starts_with(prefix))
            return true;
    }
    return false;
}

Result<void> reveal_in_finder(std::string const& path)
{
    bool const is_file = is_regular_file(path);
    if (ask_file_manager(is_file ? "ShowItems" : "ShowFolders", file_uri(path)))
        return {};
    return launch_default_handler(file_uri(is_file ? folder_of(path) : path));
}

Result<void> open_external_url(std::string const& url)
{
    if (!is_openable_url(url))
        return make_error(rejected_url_message);
    return launch_default_handler(url);
}

void register_finder_commands(CommandTable& table)
{
    add_text_command(table, "reveal_in_finder", reveal_in_finder, "path");
    add_text_command(table, "open_external_url", open_external_url, "url");
}

}
