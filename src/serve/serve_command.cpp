/*
 * Parses the options, starts the server, prints its address and runs the main loop until a signal
 * ends it. Calls pass from the server into the queue, and file watch events go the other way,
 * handed to the main thread before they reach the event stream. The shutdown order matters,
 * because the callbacks hold bare pointers to the loop and the server.
 */
#include "serve/serve_command.h"

#include "app/call_queue.h"
#include "app/main_thread.h"
#include "serve/launch_page.h"
#include "serve/loopback_server.h"
#include "shell/folder_picker.h"

#include <glib-unix.h>
#include <gio/gio.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace quillora {

namespace {

constexpr char const usage[] = "usage: quillora serve [--port N] [--open]";

struct ServeOptions {
    unsigned port { 0 };
    bool open_browser { false };
};

std::optional<unsigned> parse_port(char const* text)
{
    unsigned port = 0;
    char const* end = text + std::strlen(text);
    auto [stop, error] = std::from_chars(text, end, port);
    // The whole text has to be digits: "80x" stops early, "-1" does not parse as unsigned and
    // "70000" is over the limit. "0" is accepted and means any free port.
    if (error != std::errc() || stop != end || text == end || port > 65535)
        return std::nullopt;
    return port;
}

Result<ServeOptions> parse_options(int argc, char** argv)
{
    ServeOptions options;
    // Starts at 0, so argv must begin with the first option and not with the program or command
    // name. If --port is repeated, the last one counts.
    for (int i = 0; i < argc; ++i) {
        std::string_view option = argv[i];
        if (option == "--open") {
            options.open_browser = true;
        } else if (option == "--port") {
            if (i + 1 == argc)
                return make_error("--port needs a number");
            // Steps over the number, so the loop does not take it for an option.
            auto port = parse_port(argv[++i]);
            if (!port)
                return make_error(std::string("not a port number: ") + argv[i]);
            options.port = *port;
        } else {
            return make_error("unknown option " + std::string(option));
        }
    }
    return options;
}

// The browser gets the private page that forwards to the address, never the address itself.
std::unique_ptr<LaunchPage> open_in_browser(std::string const& address)
{
    auto page = LaunchPage::create(address);
    if (!page) {
        std::fprintf(stderr, "quillora serve: cannot write the page that opens the browser: %s\n", page.error().message.c_str());
        return nullptr;
    }
    GError* error = nullptr;
    // A browser that fails to start is only reported; the server keeps running, and the address
    // has already been printed.
    if (!g_app_info_launch_default_for_uri((*page)->uri().c_str(), nullptr, &error)) {
        std::fprintf(stderr, "quillora serve: cannot open a browser: %s\n", error->message);
        g_error_free(error);
    }
    return std::move(*page);
}

gboolean quit_loop(gpointer loop)
{
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    // Keeps the source installed, so its id is still valid when run_serve_command() removes it
    // after the loop.
    return G_SOURCE_CONTINUE;
}

}

int run_serve_command(int argc, char** argv)
{
    auto options = parse_options(argc, argv);
    if (!options) {
        std::fprintf(stderr, "quillora serve: %s\n%s\n", options.error().message.c_str(), usage);
        return 2;
    }

    // Locals are destroyed in reverse order: the server goes before the queue it refers to, and
    // the queue before the picker and the context.
    AppContext context;
    DisplayFolderPicker picker;
    context.folder_picker = &picker;
    CallQueue queue(host_commands(), context);
    auto server = LoopbackServer::create(queue, options->port);
    if (!server) {
        std::fprintf(stderr, "quillora serve: %s\n", server.error().message.c_str());
        return 1;
    }
    LoopbackServer* loopback = server->get();
    context.emit_file_watch = [loopback](FileWatchEvent const& event) {
        // The event is turned into text here and captured by value, so the posted call does not
        // depend on the event still existing.
        std::string payload = dump_compact(to_json(event));
        run_on_main_thread([loopback, payload] { loopback->deliver_event("quillora://file-watch", payload); });
    };

    // Ready to end cleanly before anyone knows the address and could ask us to stop.
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    guint const on_interrupt = g_unix_signal_add(SIGINT, quit_loop, loop);
    guint const on_terminate = g_unix_signal_add(SIGTERM, quit_loop, loop);

    std::string const address = loopback->launch_address();
    std::printf("%s\n", address.c_str());
    // Output to a pipe is buffered in full, so without the flush a program waiting for the address
    // would not see it while the loop runs.
    std::fflush(stdout);
    // Removed once the loop has ended, as the server stops.
    std::unique_ptr<LaunchPage> launch_page;
    if (options->open_browser)
        launch_page = open_in_browser(address);

    g_main_loop_run(loop);
    // The signal sources hold the loop pointer, so they are removed before the loop is released.
    g_source_remove(on_interrupt);
    g_source_remove(on_terminate);
    g_main_loop_unref(loop);

    // The watcher may still post events; stop it before the server goes away.
    {
        // The inner block releases the lock before context, which holds the mutex, is destroyed.
        std::lock_guard lock(context.watcher_state.mutex);
        context.watcher_state.active.reset();
    }
    return 0;
}

}
