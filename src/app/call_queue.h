#pragma once

#include "app/command_table.h"

#include <deque>
#include <functional>
#include <string>

namespace quillora {

// Runs calls one at a time in arrival order on the caller's (main) thread. A command that
// spins a nested main loop (the folder chooser) lets new calls arrive; they wait here until
// it has answered.
class CallQueue {
public:
    using Done = std::function<void(Reply const&)>;

    CallQueue(CommandTable const& table, AppContext& context) : m_table(table), m_context(context) { }

    void submit(std::string command, std::string arguments_json, Done done);

private:
    struct Call {
        std::string command;
        std::string arguments_json;
        Done done;
    };

    CommandTable const& m_table;
    AppContext& m_context;
    std::deque<Call> m_waiting;
    bool m_running { false };
};

}
