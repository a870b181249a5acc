/*
 * Runs one command through the `host_commands` table and turns its reply into output and an exit
 * code. Arguments come from the second parameter, from standard input when that is "-", or default
 * to an empty object. The answer goes to stdout and error messages to stderr, so a script can read
 * the answer alone.
 */
#include "app/call_command.h"

#include "app/command_table.h"
#include "utils/file_io.h"

#include <cstdio>
#include <cstdint>
#include <unistd.h>
#include <string>
#include <string_view>

namespace quillora {

namespace {

// One command a line, its argument keys after it, in the table's order.
void print_command_list(CommandTable const& table)
{
    for (auto const& command : table.commands()) {
        std::string line = command.name;
        for (auto const& key : command.argument_keys)
            line += " " + key;
        std::puts(line.c_str());
    }
}

}

int run_call_command(int argc, char** argv, FolderPicker* picker)
{
    CommandTable const& table = host_commands();
    // The count is tested first because argv[0] may be read only when a command was given; here it
    // is the command, not the program name.
    if (argc < 1 || argv[0] == std::string_view("--list")) {
        print_command_list(table);
        return 0;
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
        // Cuts the buffer to the byte count actually read, so nothing beyond the input is
        // dispatched.
        buffer.resize(*got);
        arguments = std::move(buffer);
    }

    AppContext context;
    context.folder_picker = picker;
    // A one-shot call has no listener for watch events.
    context.emit_file_watch = [](FileWatchEvent const&) { };

    Reply reply = table.dispatch(command, arguments, context);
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
    // An unknown command and bad arguments both arrive as Rejected; the hint about the list helps
    // only with the first.
    if (!table.contains(command))
        std::fprintf(stderr, "%s (quillora call --list names every command)\n", reply.text.c_str());
    else
        std::fprintf(stderr, "%s\n", reply.text.c_str());
    return 2;
}

}
