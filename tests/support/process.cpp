/*
 * Runs a program to its end, feeding it input and collecting its output, its error text and its
 * exit code. One poll loop serves the three pipes together; the child is reaped after both output
 * streams have ended and the input is done. The two quillora_call functions are thin fronts that
 * pass the JSON on standard input.
 */
#include "support/process.h"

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

ProcessOutput run_process(std::vector<std::string> const& argv, std::string const& input,
    std::vector<std::string> const& extra_env)
{
    // A child that exits before reading its input must not kill the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) || pipe2(out_pipe, O_CLOEXEC) || pipe2(err_pipe, O_CLOEXEC))
        throw std::runtime_error("pipe failed");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);

    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        std::string item = *entry;
        bool overridden = false;
        // Names are compared with their =, so PATH=x replaces PATH but not PATHS.
        for (auto const& extra : extra_env)
            overridden |= item.substr(0, item.find('=') + 1) == extra.substr(0, extra.find('=') + 1);
        if (!overridden)
            environment.push_back(item);
    }
    environment.insert(environment.end(), extra_env.begin(), extra_env.end());

    // These arrays point into argv and environment, which must stay unchanged until the spawn.
    std::vector<char*> args, envp;
    for (auto const& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (auto const& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_t pid;
    int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop the child's ends, or the output pipes would never report their end.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (spawned != 0)
        throw std::runtime_error(std::string("spawn failed: ") + std::strerror(spawned));

    ProcessOutput output;
    std::size_t written = 0;
    int in_fd = in_pipe[1];
    if (input.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    bool out_open = true, err_open = true;
    // Writing all the input first could deadlock: a child blocked on a full output pipe stops
    // reading, and both sides would wait.
    while (out_open || err_open || in_fd >= 0) {
        // poll() skips negative descriptors, which takes finished streams out of the set.
        pollfd fds[3] = { { out_open ? out_pipe[0] : -1, POLLIN, 0 }, { err_open ? err_pipe[0] : -1, POLLIN, 0 },
            { in_fd, POLLOUT, 0 } };
        if (poll(fds, 3, -1) < 0)
            continue;
        char buffer[65536];
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got <= 0) {
                (i == 0 ? out_open : err_open) = false;
                continue;
            }
            (i == 0 ? output.out : output.err).append(buffer, static_cast<size_t>(got));
        }
        if (in_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t put = write(in_fd, input.data() + written, input.size() - written);
            if (put > 0)
                written += static_cast<size_t>(put);
            // Closing tells the child that the input is complete. A failed write, as when the
            // child has exited, gives up on the rest but still collects the output.
            if (put < 0 || written == input.size()) {
                close(in_fd);
                in_fd = -1;
            }
        }
    }
    close(out_pipe[0]);
    close(err_pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by SIGKILL, signal 9, gives 137.
    output.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return output;
}

ProcessOutput quillora_call(std::string const& command, std::string const& json, std::vector<std::string> const& extra_env)
{
    return run_process({ QUILLORA_BINARY, "call", command, "-" }, json, extra_env);
}

// A run past the limit is killed and comes back as exit code 137, not as a test that hangs.
ProcessOutput quillora_call_within(int seconds, std::string const& command, std::string const& json)
{
    return run_process({ "/usr/bin/timeout", "-s", "KILL", std::to_string(seconds), QUILLORA_BINARY, "call", command, "-" }, json);
}

}
