#include "app/watch_command.h"

#include "app/context.h"
#include "commands/watcher.h"

#include <signal.h>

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

}

int run_watch_command(int argc, char** argv)
{
    if (argc < 1) {
        std::fputs("usage: quillora watch PATH...\n", stderr);
        return 2;
    }
    // Blocked before the watcher thread starts, so that it inherits the mask and the
    // signals wait for sigwait below.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    AppContext context;
    context.emit_file_watch = print_event;
    if (auto watching = watch_paths(std::vector<std::string>(argv, argv + argc), context); !watching) {
        std::fprintf(stderr, "%s\n", watching.error().message.c_str());
        return 1;
    }
    std::fprintf(stderr, "watching %d path%s; press Ctrl+C to stop\n", argc, argc == 1 ? "" : "s");

    int received = 0;
    sigwait(&stop_signals, &received);
    std::lock_guard lock(context.watcher_state.mutex);
    context.watcher_state.active.reset();
    return 0;
}

}
