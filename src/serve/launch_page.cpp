/*
 * Writes a small HTML page that redirects to a given address into a folder closed to other users,
 * and gives out its file URI. create() picks the folder, makes a uniquely named file in it and
 * fills it. The object then owns the file, and the folder if one was made, and its destructor
 * removes both.
 */
#include "serve/launch_page.h"

#include "utils/os_error.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillora {

namespace {

// The user's runtime folder when it is what it should be: a folder of this user's alone.
std::optional<std::string> private_runtime_folder()
{
    char const* folder = g_getenv("XDG_RUNTIME_DIR");
    if (!folder || !g_path_is_absolute(folder))
        return std::nullopt;
    struct stat info {};
    // Any permission bit for group or others disqualifies the folder: 0700 passes, while 0750
    // leaves 050 under the mask and fails.
    if (stat(folder, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0)
        return std::nullopt;
    return std::string(folder);
}

std::string redirect_html(std::string const& address)
{
    // The address lands inside quoted attributes, where a bare quote would end the value and an
    // ampersand would start an entity.
    char* escaped = g_markup_escape_text(address.c_str(), -1);
    std::string const url = escaped;
    g_free(escaped);
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
           "<meta http-equiv=\"refresh\" content=\"0;url=" + url + "\"><title>Quillora</title></head>\n"
           "<body><p><a href=\"" + url + "\">Quillora</a></p></body></html>\n";
}

Result<void> write_all(int fd, std::string const& text)
{
    for (std::size_t done = 0; done < text.size();) {
        // write() may take fewer bytes than asked, so the loop goes on from where it stopped; a
        // call interrupted by a signal is repeated.
        ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return make_error(os_error_text(errno));
        done += static_cast<std::size_t>(wrote);
    }
    return {};
}

}

Result<std::unique_ptr<LaunchPage>> LaunchPage::create(std::string const& address)
{
    std::string made_folder;
    std::string folder;
    if (auto runtime = private_runtime_folder()) {
        folder = *runtime;
    } else {
        GError* error = nullptr;
        char* made = g_dir_make_tmp("quillora-serve-XXXXXX", &error);
        if (!made) {
            std::string message = error->message;
            g_error_free(error);
            return make_error(std::move(message));
        }
        folder = made_folder = made;
        g_free(made);
    }

    std::string path = folder + "/quillora-serve-XXXXXX.html";
    // Replaces the XXXXXX in path in place, so from here on path holds the real file name.
    int fd = g_mkstemp_full(path.data(), O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        // The error text is taken first, because removing the folder can change errno.
        std::string message = os_error_text(errno);
        if (!made_folder.empty())
            g_rmdir(made_folder.c_str());
        return make_error(std::move(message));
    }
    // Whoever owns the object removes the page, so it is handed over before anything else can fail.
    std::unique_ptr<LaunchPage> page(new LaunchPage(path, made_folder));
    auto written = write_all(fd, redirect_html(address));
    close(fd);
    // The result is looked at after the descriptor is closed; on failure the early return destroys
    // page, which deletes the half-written file.
    TRY_VOID(written);
    return page;
}

LaunchPage::~LaunchPage()
{
    // The file goes before its folder, since rmdir removes only an empty one.
    g_unlink(m_path.c_str());
    if (!m_made_folder.empty())
        g_rmdir(m_made_folder.c_str());
}

std::string LaunchPage::uri() const
{
    char* uri = g_filename_to_uri(m_path.c_str(), nullptr, nullptr);
    std::string text = uri ? uri : "";
    g_free(uri);
    return text;
}

}
