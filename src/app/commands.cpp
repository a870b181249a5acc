#include "app/command_table.h"
#include "commands/config.h"
#include "commands/folders.h"

namespace quillora {

CommandTable const& host_commands()
{
    static CommandTable const table = [] {
        CommandTable commands;
        register_config_commands(commands);
        register_folder_commands(commands);
        return commands;
    }();
    return table;
}

}
