#include "app/call_queue.h"

namespace quillora {

void CallQueue::submit(std::string command, std::string arguments_json, Done done)
{
    m_waiting.push_back(Call { std::move(command), std::move(arguments_json), std::move(done) });
    if (m_running)
        return;
    m_running = true;
    while (!m_waiting.empty()) {
        Call call = std::move(m_waiting.front());
        m_waiting.pop_front();
        call.done(m_table.dispatch(call.command, call.arguments_json, m_context));
    }
    m_running = false;
}

}
