#pragma once

#include "utils/result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>

namespace quillora {

// Owns an open file descriptor and closes it once.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) { }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(FileDescriptor const&) = delete;
    FileDescriptor& operator=(FileDescriptor const&) = delete;
    ~FileDescriptor();

    int get() const { return m_fd; }
    // Hands the descriptor over (to a close whose answer matters); this no longer owns it.
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd { -1 };
};

// A regular file opened for reading, with the metadata read from that descriptor.
struct RegularFile {
    FileDescriptor descriptor;
    struct statx info;

    std::uint64_t size() const { return info.stx_size; }
};

// What refusing a path that is not a regular file says when a command has no word of its own.
inline constexpr char only_file_content_message[] = "只能读取文件内容";

// Opens `path` (links followed) for reading when it names a regular file. The open never waits
// (a FIFO would hold the caller until a writer came) and the type is judged on the opened
// descriptor, so nothing swapped in after a check is ever read. Anything but a regular file
// fails with `not_a_file_message`, a failed open with the system's text.
Result<RegularFile> open_regular_file(std::string const& path, std::string_view not_a_file_message);

// Reads `file` from its start into the front of `buffer` (grown as needed, kept so a caller can
// reuse it): at most `max_bytes`, and never past the size it had when opened, so a device or
// a file that keeps growing cannot make the read endless. Answers the number of bytes read.
Result<std::size_t> read_regular_file(RegularFile const& file, std::size_t max_bytes, std::string& buffer);

// Reads from `fd` until `max_bytes` bytes or the end, into the front of `buffer`, which grows
// as needed and keeps its size so a caller can reuse it; answers the number of bytes read.
Result<std::size_t> read_at_most(int fd, std::size_t max_bytes, std::string& buffer);

// The whole bytes of the regular file at `path`; see open_regular_file for the refusals.
Result<std::string> read_file_bytes(std::string const& path, std::string_view not_a_file_message);

// fsync of the folder that holds `path`, so that a name just made or replaced there lasts.
Result<void> sync_parent_folder(std::string const& path);

// Like `mkdir -p`: every missing folder is made with `mode` (before the umask); an existing
// folder is fine.
Result<void> create_directories(std::string const& path, mode_t mode = 0777);

// The app's own folder beside the user's files (trash, backups): made if missing, and refused
// with `not_a_folder_message` when something else, a link included, holds its name, so nothing
// planted there sends the app's writes elsewhere.
Result<void> create_own_folder(std::string const& path, std::string_view not_a_folder_message);

// `path` with every link resolved, the last component included (realpath(3)).
Result<std::string> resolved_path(std::string const& path);

// `path` with every link among its folders resolved and its last component kept as written,
// never followed: where an operation on that name really acts. Folders missing at the end are
// kept as written (none of them may be ".."). A path without a last name fails.
Result<std::string> real_folders_path(std::string const& path);

// Whether anything is at this name, a dangling link included (the test O_EXCL makes).
bool entry_exists(std::string const& path);

// What taking a name that must be free came to: taken, or already someone else's.
enum class CreateOutcome { Created, NameTaken };

// An empty file made with O_EXCL and `mode` (before the umask).
Result<CreateOutcome> create_new_file(std::string const& path, mode_t mode = 0666);

// rename(2) to a name that must be free (RENAME_NOREPLACE).
Result<CreateOutcome> rename_to_new_name(std::string const& from, std::string const& to);

// A copy of `source`'s content (as far as its size when opened) and permission bits under a
// name that must be free, synced with its folder before it is reported made; a copy that
// fails half way is removed again.
Result<CreateOutcome> copy_to_new_file(RegularFile const& source, std::string const& destination);

}
