#pragma once

#include "app/command_table.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quillora {

// Runs calls one at a time in arrival order on the caller's (main) thread. A command that
// spins a nested main loop (the folder chooser) lets new calls arrive; they wait here until
// it has answered. A background command (the workspace search) is started in its turn on a
// thread of its own and answered on the main thread when it is done, so the calls behind it
// do not wait for it; a newer call of the same command asks the older one to stop, and the
// older one then fails early (its caller has moved on to the newer answer).
class CallQueue {
public:
    using Done = std::function<void(Reply const&)>;

    CallQueue(CommandTable const& table, AppContext& context) : m_table(table), m_context(context) { }
    // Stops the background calls and waits for them; their answers are not delivered.
    ~CallQueue() = default;
    CallQueue(CallQueue const&) = delete;
    CallQueue& operator=(CallQueue const&) = delete;

    void submit(std::string command, std::string arguments_json, Done done);

private:
    struct Call {
        std::string command;
        std::string arguments_json;
        Done done;
    };
    struct BackgroundCall {
        std::string command;
        std::shared_ptr<std::atomic<bool>> finished;
        std::jthread thread;
    };

    void start_in_background(Call call);

    CommandTable const& m_table;
    AppContext& m_context;
    std::deque<Call> m_waiting;
    bool m_running { false };
    std::vector<BackgroundCall> m_background;
};

}
