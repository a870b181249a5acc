#include "utils/atomic_file.h"

#include "utils/file_io.h"
#include "utils/os_error.h"
#include "utils/random.h"
#include "utils/text.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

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

Result<std::string> temp_path_for(std::string const& target)
{
    auto const bits = TRY(random_128_bits());
    char tag[17];
    for (std::size_t i = 0; i < 8; ++i)
        std::snprintf(tag + 2 * i, 3, "%02x", bits[i]);
    std::string const suffix = std::string(".") + tag + ".quillora.tmp";
    std::string name = name_of(target);
    if (!is_valid_utf8(name) || name.size() + suffix.size() > NAME_MAX)
        name = "quillora-write";
    std::string folder = parent_of(target);
    return (folder == "/" ? "/" : folder + "/") + name + suffix;
}

namespace {

// A new temp file beside `destination`. O_EXCL with O_NOFOLLOW: a name that is already taken,
// a link included, is never opened; another random name is tried instead.
Result<std::pair<FileDescriptor, std::string>> create_temp_beside(std::string const& destination, mode_t mode)
{
    constexpr int attempts = 8;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string temp = TRY(temp_path_for(destination));
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0)
            return std::pair { FileDescriptor(fd), std::move(temp) };
        if (errno != EEXIST)
            return last_os_error();
    }
    return os_error(EEXIST);
}

// Fills the temp file and makes it last: owner and mode of the file it replaces, every byte,
// fsync, close (which can report a lost write). Answers the file's own times as written.
Result<struct statx> fill_temp(FileDescriptor fd, std::string_view bytes, struct stat const* replaced)
{
    if (replaced) {
        // The umask applied at creation; the saved note must keep exactly its old mode.
        if (fchmod(fd.get(), replaced->st_mode & 07777) != 0)
            return last_os_error();
        // Only root may give a file away; for others the owner is already right.
        if (fchown(fd.get(), replaced->st_uid, replaced->st_gid) != 0 && errno != EPERM)
            return last_os_error();
    }
    TRY_VOID(write_all(fd.get(), bytes));
    if (fsync(fd.get()) != 0)
        return last_os_error();
    struct statx written {};
    if (statx(fd.get(), "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &written) != 0)
        return last_os_error();
    if (close(fd.release()) != 0)
        return last_os_error();
    return written;
}

}

Result<struct statx> atomic_replace_file(std::string const& target, std::string_view bytes, BeforeReplace const& before_replace)
{
    std::string const destination = TRY(final_link_target(target));

    struct stat existing {};
    bool const replaces_file = stat(destination.c_str(), &existing) == 0;
    mode_t const mode = replaces_file ? (existing.st_mode & 07777) : 0666;

    auto [fd, temp] = TRY(create_temp_beside(destination, mode));
    auto written = fill_temp(std::move(fd), bytes, replaces_file ? &existing : nullptr);
    if (written && before_replace) {
        if (auto ready = before_replace(); !ready)
            written = ready.release_error();
    }
    if (written && rename(temp.c_str(), destination.c_str()) != 0)
        written = last_os_error();
    if (!written) {
        unlink(temp.c_str());
        return written.release_error();
    }
    TRY_VOID(sync_parent_folder(destination));
    return written;
}

}
