#pragma once

#include "app/context.h"

namespace quillora {

// `quillora call COMMAND [JSON | -]`: prints the compact answer and exits 0, a command's
// failure on stderr with 1, a rejection on stderr with 2. With no command, or `--list`, it
// prints every command with its argument keys.
int run_call_command(int argc, char** argv, FolderPicker* picker);

}
