#include "utils/file_io.h"

#include "utils/os_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillora {

Result<std::string> read_file_bytes(std::string const& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return last_os_error();
    std::string bytes;
    struct stat info {};
    if (fstat(fd, &info) == 0 && info.st_size > 0)
        bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    while (true) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            int saved_errno = errno;
            close(fd);
            return os_error(saved_errno);
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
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
