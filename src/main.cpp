/*
 * Picks what the program does from its first argument. The modes that need no UI module (call,
 * watch, help and version) are handled and returned from first, then an unknown mode is refused,
 * and only then is the module loaded for the browser server or the window.
 */
#include "app/call_command.h"
#include "app/ui_module.h"
#include "app/watch_command.h"

#include <cstdio>
#include <cstring>

namespace {

// The argc test comes first, so argv[1] is not compared when no argument was given.
bool is_mode(int argc, char** argv, char const* mode) { return argc >= 2 && std::strcmp(argv[1], mode) == 0; }

}

int main(int argc, char** argv)
{
    using namespace quillora;
    if (is_mode(argc, argv, "call")) {
        OnDemandFolderPicker picker;
        // The program name and the mode are cut off, so "call X -" hands over two arguments, "X"
        // and "-".
        return run_call_command(argc - 2, argv + 2, &picker);
    }
    if (is_mode(argc, argv, "watch"))
        return run_watch_command(argc - 2, argv + 2);
    if (is_mode(argc, argv, "--help") || is_mode(argc, argv, "-h")) {
        std::puts("usage: quillora                            open the window\n"
                  "       quillora serve [--port N] [--open]  serve the app to a browser on this machine\n"
                  "       quillora call COMMAND [JSON | -]    run one host command\n"
                  "       quillora call [--list]              list the commands with their argument keys\n"
                  "       quillora watch PATH...              print changes below the paths as JSON lines\n"
                  "       quillora --automation               open the window for a WebDriver session (tests only)\n"
                  "       quillora --version                  print the name and version");
        return 0;
    }
    if (is_mode(argc, argv, "--version")) {
        std::puts("Quillora " QUILLORA_VERSION);
        return 0;
    }
    // No argument at all is not an error; it goes on to open the window.
    if (argc >= 2 && !is_mode(argc, argv, "serve") && !is_mode(argc, argv, "--automation")) {
        std::fprintf(stderr, "quillora: unknown mode '%s' (see quillora --help)\n", argv[1]);
        return 2;
    }

    auto module = UiModule::load();
    if (!module) {
        std::fprintf(stderr, "error while running Quillora: %s\n", module.error().message.c_str());
        return 1;
    }
    if (is_mode(argc, argv, "serve"))
        return (*module)->run_serve(argc - 2, argv + 2);
    // Unlike the other modes, the window gets the whole argument list, "--automation" included.
    return (*module)->run_window(argc, argv);
}
