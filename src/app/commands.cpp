#include "app/command_table.h"
#include "commands/config.h"
#include "commands/file_ops.h"
#include "commands/finder.h"
#include "commands/folders.h"
#include "commands/previews.h"
#include "commands/search.h"
#include "commands/text_files.h"
#include "commands/trash.h"
#include "commands/watcher.h"

namespace quillora {

CommandTable const& host_commands()
{
    static CommandTable const table = [] {
        // In the order `quillora call --list` shows them: workspace files first, then
        // Recently Deleted, the watcher, settings and the hand-offs to other programs.
        CommandTable commands;
        register_folder_commands(commands);
        register_text_file_commands(commands);
        register_file_op_commands(commands);
        register_preview_commands(commands);
        register_search_commands(commands);
        register_trash_commands(commands);
        register_watcher_commands(commands);
        register_config_commands(commands);
        register_finder_commands(commands);
        return commands;
    }();
    return table;
}

}
