#include "utils/file_io.h"

#include "utils/os_error.h"

#include <algorithm>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillora {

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

Result<FileDescriptor> open_for_reading(std::string const& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return last_os_error();
    return FileDescriptor(fd);
}

Result<std::size_t> read_at_most(int fd, std::size_t max_bytes, std::string& buffer)
{
    constexpr std::size_t first_size = 64 * 1024;
    std::size_t total = 0;
    while (total < max_bytes) {
        if (total == buffer.size())
            buffer.resize(std::min(max_bytes, std::max(first_size, buffer.size() * 2)));
        std::size_t const wanted = std::min(buffer.size(), max_bytes) - total;
        ssize_t got = read(fd, buffer.data() + total, wanted);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // A FIFO opened without waiting has nothing to give yet.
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

Result<std::string> read_file_bytes(std::string const& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return last_os_error();
    FileDescriptor file(fd);
    std::string bytes;
    struct stat info {};
    // One byte past the size, so a file read whole ends with a read of 0 without regrowing.
    if (fstat(fd, &info) == 0 && info.st_size > 0)
        bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t length = TRY(read_at_most(fd, SIZE_MAX, bytes));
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
    auto slash = path.find_last_not_of('/');
    slash = slash == std::string::npos ? std::string::npos : path.rfind('/', slash);
    if (slash != std::string::npos && slash > 0)
        TRY_VOID(create_directories(path.substr(0, slash), mode));
    if (mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        return last_os_error();
    return {};
}

}
