/*
 * Drains waiting calls from the outermost `submit`, dispatching each in place or handing it to a
 * thread whose reply is posted back to the main thread. The queue, the running flag and the thread
 * list are touched on the submitting thread alone, without a lock; a worker shares just its atomic
 * `finished` flag with them.
 */
#include "app/call_queue.h"

#include "app/main_thread.h"

#include <algorithm>

namespace quillora {

void CallQueue::submit(std::string command, std::string arguments_json, Done done)
{
    m_waiting.push_back(Call { std::move(command), std::move(arguments_json), std::move(done) });
    // A call submitted while another is being dispatched is only queued; the outer loop picks it
    // up afterwards.
    if (m_running)
        return;
    m_running = true;
    while (!m_waiting.empty()) {
        Call call = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (m_table.runs_in_background(call.command))
            start_in_background(std::move(call));
        else
            call.done(m_table.dispatch(call.command, call.arguments_json, m_context));
    }
    m_running = false;
}

void CallQueue::start_in_background(Call call)
{
    // Erasing a jthread joins it, so only threads that have set their flag, which is their last
    // step, are removed and the wait is brief.
    std::erase_if(m_background, [](BackgroundCall const& running) { return running.finished->load(); });
    for (BackgroundCall& running : m_background) {
        if (running.command == call.command)
            running.thread.request_stop();
    }
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::string command = call.command;
    std::jthread thread([&table = m_table, &context = m_context, call = std::move(call), finished](std::stop_token stop) mutable {
        // A background handler is never handed the context. A stopped one answers all the same
        // (with its failure), so no caller waits for ever.
        Reply reply = table.dispatch(call.command, call.arguments_json, context, stop);
        run_on_main_thread([done = std::move(call.done), reply = std::move(reply)] { done(reply); });
        finished->store(true);
    });
    m_background.push_back(BackgroundCall { std::move(command), std::move(finished), std::move(thread) });
}

}
