#include "app/call_command.h"
#include "app/watch_command.h"
#include "serve/serve_command.h"
#include "shell/folder_picker.h"
#include "shell/run.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "call") == 0) {
        quillora::DisplayFolderPicker picker;
        return quillora::run_call_command(argc - 2, argv + 2, &picker);
    }
    if (argc >= 2 && std::strcmp(argv[1], "serve") == 0)
        return quillora::run_serve_command(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "watch") == 0)
        return quillora::run_watch_command(argc - 2, argv + 2);
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts("usage: quillora                            open the window\n"
                  "       quillora serve [--port N] [--open]  serve the app to a browser on this machine\n"
                  "       quillora call COMMAND [JSON | -]    run one host command\n"
                  "       quillora watch PATH...              print changes below the paths as JSON lines");
        return 0;
    }
    if (argc >= 2) {
        std::fprintf(stderr, "quillora: unknown mode '%s' (see quillora --help)\n", argv[1]);
        return 2;
    }
    return quillora::run(argc, argv);
}
