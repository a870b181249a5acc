#include "app/call_command.h"

#include "app/command_table.h"
#include "utils/file_io.h"

#include <cstdio>
#include <cstdint>
#include <unistd.h>
#include <string>

namespace quillora {

int run_call_command(int argc, char** argv, FolderPicker* picker)
{
    if (argc < 1) {
        std::fputs("usage: quillora call COMMAND [JSON | -]\n", stderr);
        return 2;
    }
    std::string command = argv[0];
    std::string arguments = argc >= 2 ? argv[1] : "{}";
    if (arguments == "-") {
        std::string buffer;
        auto got = read_at_most(STDIN_FILENO, SIZE_MAX, buffer);
        if (!got) {
            std::fprintf(stderr, "cannot read the arguments from standard input: %s\n", got.error().message.c_str());
            return 2;
        }
        buffer.resize(*got);
        arguments = std::move(buffer);
    }

    AppContext context;
    context.folder_picker = picker;
    // A one-shot call has no listener for watch events.
    context.emit_file_watch = [](FileWatchEvent const&) { };

    Reply reply = host_commands().dispatch(command, arguments, context);
    switch (reply.kind) {
    case ReplyKind::Ok:
        std::fwrite(reply.text.data(), 1, reply.text.size(), stdout);
        std::fputc('\n', stdout);
        return 0;
    case ReplyKind::Failed:
        std::fprintf(stderr, "%s\n", reply.text.c_str());
        return 1;
    case ReplyKind::Rejected:
        break;
    }
    std::fprintf(stderr, "%s\n", reply.text.c_str());
    return 2;
}

}
