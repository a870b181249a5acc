#pragma once

#include "app/call_queue.h"

#include <libsoup/soup.h>

namespace quillora {

// POST /api/invoke with {"command": name, "args": {...}}: the call goes into the same queue
// as every other call. 200 carries the result as compact JSON; 422 a command's failure and
// 400 a rejection, each as a JSON string with the message.
class InvokeEndpoint {
public:
    explicit InvokeEndpoint(CallQueue& queue) : m_queue(queue) { }

    void handle(SoupServerMessage* message);

private:
    CallQueue& m_queue;
};

}
