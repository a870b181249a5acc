#pragma once

namespace quillora {

// `quillora watch PATH…`: watches the paths like the window does and prints each event as
// one compact JSON line until SIGINT or SIGTERM. Exits 0 then, 1 when watching fails and 2
// without paths.
int run_watch_command(int argc, char** argv);

}
