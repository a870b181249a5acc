#include "app/watch_command.h"

#include "app/context.h"
#include "commands/watcher.h"
#include "utils/os_error.h"

#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace quillora {

namespace {

void print_event(FileWatchEvent const& event)
{
    std::string line = dump_compact(to_json(event));
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    // A reader on a pipe sees each change as it happens.
    std::fflush(stdout);
}

int stop_request_fd = -1;

void request_stop(int)
{
    std::uint64_t const one = 1;
    (void)!write(stop_request_fd, &one, sizeof one);
}

// Handlers rather than a blocked signal mask: libraries may have started threads of their
// own before main, and a signal delivered to one of them must still end the watch cleanly.
Result<void> catch_stop_signals()
{
    stop_request_fd = eventfd(0, EFD_CLOEXEC);
    if (stop_request_fd < 0)
        return last_os_error();
    struct sigaction action {};
    action.sa_handler = request_stop;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGINT, &action, nullptr) != 0 || sigaction(SIGTERM, &action, nullptr) != 0)
        return last_os_error();
    return {};
}

void wait_for_stop_request()
{
    std::uint64_t count = 0;
    while (read(stop_request_fd, &count, sizeof count) < 0 && errno == EINTR) { }
}

Result<void> watch_until_stopped(std::vector<std::string> const& paths)
{
    TRY_VOID(catch_stop_signals());
    AppContext context;
    context.emit_file_watch = print_event;
    TRY_VOID(watch_paths(paths, context));
    std::fprintf(stderr, "watching %zu path%s; press Ctrl+C to stop\n", paths.size(), paths.size() == 1 ? "" : "s");
    wait_for_stop_request();
    std::lock_guard lock(context.watcher_state.mutex);
    context.watcher_state.active.reset();
    return {};
}

}

int run_watch_command(int argc, char** argv)
{
    if (argc < 1) {
        std::fputs("usage: quillora watch PATH...\n", stderr);
        return 2;
    }
    if (auto watched = watch_until_stopped(std::vector<std::string>(argv, argv + argc)); !watched) {
        std::fprintf(stderr, "%s\n", watched.error().message.c_str());
        return 1;
    }
    return 0;
}

}
