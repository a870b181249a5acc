#pragma once

namespace quillora {

// `quillora serve [--port N] [--open]`: the app for a browser on this machine. Prints the
// address to open as the one line on stdout and serves until SIGINT or SIGTERM.
int run_serve_command(int argc, char** argv);

}
