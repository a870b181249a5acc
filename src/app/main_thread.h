#pragma once

#include <functional>

namespace quillora {

// Queues `work` to run on the GLib main loop's thread; safe to call from any thread.
void run_on_main_thread(std::function<void()> work);

}
