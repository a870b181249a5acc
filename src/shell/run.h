#pragma once

namespace quillora {

// Opens the Quillora window and runs until the user quits; the process's exit status.
int run(int argc, char** argv);

}
