/*
 * Wraps the system's file calls so that failures come back as Result values and descriptors are
 * closed on every path. Reading opens a file, judges its type on the open descriptor and bounds
 * the read by the size seen then; the whole-file read is built from those two steps. Creating,
 * renaming and copying report a name already in use as an outcome, apart from real errors. The
 * folder functions make missing folders, resolve links and sync a folder so that new names last.
 */
#include "utils/file_io.h"

#include "utils/os_error.h"
#include "utils/path_utils.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillora {

namespace {

// Copies the first `length` bytes of `from`, read at explicit offsets so its position does not
// matter. The kernel copies (and may share extents); where it cannot between these files, a
// plain loop. A source that shrank meanwhile ends the copy early.
Result<void> copy_file_content(int from, int to, std::uint64_t length)
{
    std::uint64_t done = 0;
    bool kernel_copy = true;
    while (kernel_copy && done < length) {
        loff_t offset = static_cast<loff_t>(done);
        // A null output offset makes the kernel write at, and advance, the position of `to`. One
        // call asks for at most 1 GiB, and a shorter copy just goes round again.
        ssize_t copied = copy_file_range(from, &offset, to, nullptr, std::min<std::uint64_t>(length - done, 1 << 30), 0);
        if (copied == 0)
            return {};
        if (copied > 0) {
            done += static_cast<std::uint64_t>(copied);
            continue;
        }
        if (errno == EINTR)
            continue;
        // These errors mean the kernel cannot copy between this pair of files; any other is a real
        // failure.
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return last_os_error();
        // The plain loop resumes at `done`, since the position of `to` already stands there:
        // nothing is copied twice.
        kernel_copy = false;
    }
    char buffer[131072];
    while (done < length) {
        ssize_t got = pread(from, buffer, std::min<std::uint64_t>(sizeof buffer, length - done), static_cast<off_t>(done));
        if (got == 0)
            return {};
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return last_os_error();
        }
        // write may take only part of the buffer, so the rest is offered again before the next
        // read.
        for (ssize_t put = 0; put < got;) {
            ssize_t written = write(to, buffer + put, static_cast<size_t>(got - put));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return last_os_error();
            }
            put += written;
        }
        done += static_cast<std::uint64_t>(got);
    }
    return {};
}

}

Result<void> sync_parent_folder(std::string const& path)
{
    std::string folder = parent_path(path).value_or("");
    // A bare name such as "note" has no parent text and lies in the current folder.
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return last_os_error();
    int result = fsync(fd);
    // close may overwrite errno, so the fsync error is saved first.
    int saved_errno = errno;
    close(fd);
    if (result != 0)
        return os_error(saved_errno);
    return {};
}

// Closes the descriptor held so far, then takes the other's and leaves it -1, so that only one
// destructor closes it. Without the self test, a self-move would close the descriptor and lose it.
FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0)
        close(m_fd);
}

Result<RegularFile> open_regular_file(std::string const& path, std::string_view not_a_file_message)
{
    // O_NOCTTY keeps a terminal device from becoming the process's controlling terminal.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return last_os_error();
    // Owned from here on, so each early return below closes it.
    RegularFile file { FileDescriptor(fd), {} };
    if (statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &file.info) != 0)
        return last_os_error();
    if (!S_ISREG(file.info.stx_mode))
        return make_error(std::string(not_a_file_message));
    // Reads of a regular file then wait as usual, and never end early with EAGAIN.
    int const flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return last_os_error();
    return file;
}

Result<std::size_t> read_regular_file(RegularFile const& file, std::size_t max_bytes, std::string& buffer)
{
    std::size_t const bound = static_cast<std::size_t>(std::min<std::uint64_t>(max_bytes, file.size()));
    // Sizing the buffer up front spares read_at_most its growth steps. It is never shrunk, so
    // bytes past the returned count may be left from an earlier read.
    if (buffer.size() < bound)
        buffer.resize(bound);
    return read_at_most(file.descriptor.get(), bound, buffer);
}

Result<std::size_t> read_at_most(int fd, std::size_t max_bytes, std::string& buffer)
{
    constexpr std::size_t first_size = 64 * 1024;
    std::size_t total = 0;
    while (total < max_bytes) {
        // Grows only when full: with an empty buffer and a limit of 100000, first to 65536 bytes,
        // then to 100000 rather than the doubled 131072.
        if (total == buffer.size())
            buffer.resize(std::min(max_bytes, std::max(first_size, buffer.size() * 2)));
        std::size_t const wanted = std::min(buffer.size(), max_bytes) - total;
        ssize_t got = read(fd, buffer.data() + total, wanted);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // A descriptor set not to wait has nothing more to give yet.
            if (errno == EAGAIN)
                break;
            return last_os_error();
        }
        if (got == 0)
            break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

Result<std::string> read_file_bytes(std::string const& path, std::string_view not_a_file_message)
{
    RegularFile const file = TRY(open_regular_file(path, not_a_file_message));
    std::string bytes;
    std::size_t const length = TRY(read_regular_file(file, SIZE_MAX, bytes));
    // A file that shrank after opening gives fewer bytes than the buffer was sized for; the unused
    // tail is cut off.
    bytes.resize(length);
    return bytes;
}

Result<void> create_directories(std::string const& path, mode_t mode)
{
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return {};
        return os_error(EEXIST);
    }
    // Trailing slashes are skipped before the parent is cut: "/a/b/c//" recurses on "/a/b". A
    // single name, or one directly under the root, has no parent to make.
    auto slash = path.find_last_not_of('/');
    slash = slash == std::string::npos ? std::string::npos : path.rfind('/', slash);
    if (slash != std::string::npos && slash > 0)
        TRY_VOID(create_directories(path.substr(0, slash), mode));
    // EEXIST is accepted because another process may have made the folder since the stat above.
    if (mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        return last_os_error();
    return {};
}

Result<void> create_own_folder(std::string const& path, std::string_view not_a_folder_message)
{
    TRY_VOID(create_directories(path));
    struct stat info {};
    // create_directories follows links and accepts one that leads to a folder; lstat looks at the
    // name itself, so such a link is refused here.
    if (lstat(path.c_str(), &info) != 0)
        return last_os_error();
    if (!S_ISDIR(info.st_mode))
        return make_error(std::string(not_a_folder_message));
    return {};
}

Result<std::string> real_folders_path(std::string const& path)
{
    // A NUL would cut the name the system sees short of the one judged here.
    if (path.find('\0') != std::string::npos)
        return os_error(EINVAL);
    auto const name = last_component(path);
    if (!name)
        return os_error(EINVAL);
    auto const components = path_components(path);
    std::vector<std::string_view> const folders(components.begin(), components.end() - 1);
    // The longest run of leading folders that exists, resolved by the system.
    std::size_t existing = folders.size();
    std::string resolved;
    // Drops one trailing folder per round until the rest resolves. For "a/b/c/note" in /w, where
    // only a real folder "a" exists, it tries "a/b/c", "a/b" and "a", gets "/w/a", and the result
    // is "/w/a/b/c/note".
    while (true) {
        std::string prefix;
        for (std::size_t i = 0; i < existing; ++i)
            prefix = i == 0 ? std::string(folders[0]) : join_path(prefix, folders[i]);
        std::unique_ptr<char, decltype(&free)> real(realpath(prefix.empty() ? "." : prefix.c_str(), nullptr), &free);
        if (real) {
            resolved = real.get();
            break;
        }
        // Only a missing folder is worth a shorter try. With none left, even the current folder
        // failed, and another decrement would wrap round.
        if (errno != ENOENT || existing == 0)
            return last_os_error();
        --existing;
    }
    for (std::size_t i = existing; i < folders.size(); ++i) {
        // ".." after a missing folder has no real parent to step back to, so it is refused as the
        // system would.
        if (folders[i] == "..")
            return os_error(ENOENT);
        resolved = join_path(resolved, folders[i]);
    }
    return join_path(resolved, *name);
}

Result<std::string> resolved_path(std::string const& path)
{
    std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
    if (!real)
        return last_os_error();
    return std::string(real.get());
}

bool entry_exists(std::string const& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

Result<CreateOutcome> create_new_file(std::string const& path, mode_t mode)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        if (errno == EEXIST)
            return CreateOutcome::NameTaken;
        return last_os_error();
    }
    close(fd);
    return CreateOutcome::Created;
}

Result<CreateOutcome> rename_to_new_name(std::string const& from, std::string const& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return CreateOutcome::Created;
    if (errno == EEXIST)
        return CreateOutcome::NameTaken;
    // EINVAL is taken to mean that the file system does not support the flag; other errors end the
    // call.
    if (errno != EINVAL)
        return last_os_error();
    // A file system that cannot refuse atomically (older NFS, some FUSE) gets the plain test.
    if (entry_exists(to))
        return CreateOutcome::NameTaken;
    if (rename(from.c_str(), to.c_str()) != 0)
        return last_os_error();
    return CreateOutcome::Created;
}

Result<CreateOutcome> copy_to_new_file(RegularFile const& source, std::string const& destination)
{
    // Private while it is being filled; the source's permission bits are set afterwards by fchmod,
    // which the umask does not affect.
    int to = open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (to < 0) {
        if (errno == EEXIST)
            return CreateOutcome::NameTaken;
        return last_os_error();
    }
    auto copied = copy_file_content(source.descriptor.get(), to, source.size());
    if (copied && fchmod(to, source.info.stx_mode & 0777) != 0)
        copied = last_os_error();
    // A backup may be the only copy of a note that is rewritten right after: it has to be
    // on the disk, under its name, before the command answers.
    if (copied && fsync(to) != 0)
        copied = last_os_error();
    // close runs in every case, but its error counts only when nothing failed earlier, so the
    // first cause is the one reported.
    if (close(to) != 0 && copied)
        copied = last_os_error();
    if (copied)
        copied = sync_parent_folder(destination);
    if (!copied) {
        // A taken name returned earlier, so the file removed here is one this call created.
        unlink(destination.c_str());
        return copied.release_error();
    }
    return CreateOutcome::Created;
}

}
