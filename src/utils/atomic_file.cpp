#include "utils/atomic_file.h"

#include "utils/file_io.h"
#include "utils/os_error.h"
#include "utils/text.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillora {

namespace {

std::string parent_of(std::string const& path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string name_of(std::string const& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows a chain of symbolic links to the path that finally names the file (which may not
// exist yet: a dangling link is saved through, creating its target).
Result<std::string> final_link_target(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        char buffer[PATH_MAX];
        ssize_t length = readlink(path.c_str(), buffer, sizeof buffer);
        if (length < 0) {
            if (errno == EINVAL || errno == ENOENT)
                return path;
            return last_os_error();
        }
        std::string link(buffer, static_cast<size_t>(length));
        path = link.starts_with('/') ? link : parent_of(path) + "/" + link;
    }
    return os_error(ELOOP);
}

Result<void> write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return last_os_error();
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return {};
}

}

std::string temp_path_for(std::string const& target)
{
    std::string name = name_of(target);
    if (!is_valid_utf8(name))
        name = "quillora-write";
    std::string folder = parent_of(target);
    return (folder == "/" ? "/" : folder + "/") + name + ".quillora.tmp";
}

Result<void> atomic_replace_file(std::string const& target, std::string_view bytes)
{
    std::string const destination = TRY(final_link_target(target));
    std::string const temp = temp_path_for(destination);

    struct stat existing {};
    bool const replaces_file = stat(destination.c_str(), &existing) == 0;
    mode_t const mode = replaces_file ? (existing.st_mode & 07777) : 0666;

    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return last_os_error();

    auto fail = [&](int error_number) -> Result<void> {
        if (fd >= 0)
            close(fd);
        unlink(temp.c_str());
        return os_error(error_number);
    };

    if (replaces_file) {
        // The umask applied at creation; the saved note must keep exactly its old mode.
        if (fchmod(fd, mode) != 0)
            return fail(errno);
        // Only root may give a file away; for others the owner is already right.
        if (fchown(fd, existing.st_uid, existing.st_gid) != 0 && errno != EPERM)
            return fail(errno);
    }
    if (auto written = write_all(fd, bytes); !written) {
        close(fd);
        unlink(temp.c_str());
        return written.release_error();
    }
    if (fsync(fd) != 0)
        return fail(errno);
    int closed = close(fd);
    fd = -1;
    if (closed != 0)
        return fail(errno);
    if (rename(temp.c_str(), destination.c_str()) != 0)
        return fail(errno);
    return sync_parent_folder(destination);
}

}
