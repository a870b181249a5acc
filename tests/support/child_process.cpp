/*
 * Starts a program with its output streams on pipes and hands their text out line by line. Each
 * stream keeps its own buffer, so text read past one line waits for the next call. m_pid is above
 * 0 only while a child is waiting to be stopped; stop() or the destructor ends and reaps it.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace quillora::testing {

ChildProcess::ChildProcess(std::vector<std::string> const& argv)
{
    int out_pipe[2], err_pipe[2];
    // Close-on-exec keeps the pipe ends themselves out of the child; the dup2 copies on 1 and 2
    // stay open.
    if (pipe2(out_pipe, O_CLOEXEC) || pipe2(err_pipe, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    std::vector<char*> args;
    for (auto const& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int spawned = posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end, reading would never reach the end of the stream.
    close(out_pipe[1]);
    close(err_pipe[1]);
    m_out.fd = out_pipe[0];
    m_err.fd = err_pipe[0];
    if (spawned != 0) {
        m_pid = -1;
        throw std::runtime_error(std::string("spawn failed: ") + std::strerror(spawned));
    }
}

ChildProcess::~ChildProcess()
{
    if (m_pid > 0)
        stop(SIGKILL);
    close(m_out.fd);
    close(m_err.fd);
}

std::optional<std::string> ChildProcess::next_out_line(std::chrono::milliseconds timeout) { return next_line(m_out, timeout); }

std::optional<std::string> ChildProcess::next_err_line(std::chrono::milliseconds timeout) { return next_line(m_err, timeout); }

std::optional<std::string> ChildProcess::next_line(Stream& stream, std::chrono::milliseconds timeout)
{
    auto const deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (auto end = stream.buffered.find('\n'); end != std::string::npos) {
            std::string line = stream.buffered.substr(0, end);
            stream.buffered.erase(0, end + 1);
            return line;
        }
        // The deadline is set once per call, so bytes that trickle in without a line feed don't
        // extend the wait.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd fd { stream.fd, POLLIN, 0 };
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[4096];
        ssize_t got = read(stream.fd, buffer, sizeof buffer);
        if (got <= 0)
            return std::nullopt;
        stream.buffered.append(buffer, static_cast<size_t>(got));
    }
}

// Call it once per child. It waits without a time limit, so the signal must be one that ends the
// program.
int ChildProcess::stop(int signal)
{
    kill(m_pid, signal);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}
