#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quillora::testing {

// A program left running while the test talks to it line by line, e.g. `quillora watch`.
// Killed and reaped at scope exit if the test did not stop it.
class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> const& argv);
    ~ChildProcess();
    ChildProcess(ChildProcess const&) = delete;
    ChildProcess& operator=(ChildProcess const&) = delete;

    // The next line (without its line feed), or nothing when the stream ends or `timeout`
    // passes first.
    std::optional<std::string> next_out_line(std::chrono::milliseconds timeout);
    std::optional<std::string> next_err_line(std::chrono::milliseconds timeout);

    // Sends `signal` and answers the exit status (128 + the signal when killed by one).
    int stop(int signal);

private:
    struct Stream {
        int fd { -1 };
        std::string buffered;
    };
    std::optional<std::string> next_line(Stream& stream, std::chrono::milliseconds timeout);

    pid_t m_pid { -1 };
    Stream m_out;
    Stream m_err;
};

}
