#pragma once

#include "app/call_queue.h"
#include "serve/access_guard.h"
#include "serve/connection_gate.h"
#include "serve/event_stream.h"
#include "serve/invoke_endpoint.h"
#include "serve/static_files.h"

#include <libsoup/soup.h>

#include <memory>
#include <string>

namespace quillora {

// The HTTP server of `quillora serve`, on 127.0.0.1 only and on the GLib main loop, so every
// call runs on the main thread like the window's. Connections come in through the gate; every
// request passes the access guard and the body limit before its body is read; then
// /api/invoke, /api/events, /api/image or the front end's files answer.
class LoopbackServer {
public:
    // Port 0 takes any free port.
    static Result<std::unique_ptr<LoopbackServer>> create(CallQueue& queue, unsigned port);
    ~LoopbackServer();
    LoopbackServer(LoopbackServer const&) = delete;
    LoopbackServer& operator=(LoopbackServer const&) = delete;

    // http://127.0.0.1:PORT/?token=…
    std::string launch_address() const { return m_guard.launch_address(); }

    // Main thread only.
    void deliver_event(std::string const& event_name, std::string const& payload_json);

private:
    LoopbackServer(CallQueue& queue, AccessGuard guard, StaticFiles files);

    Result<void> listen(unsigned port);
    void screen(SoupServerMessage* message, GHashTable* query);
    void route(SoupServerMessage* message, std::string_view path, GHashTable* query);

    SoupServer* m_server;
    std::unique_ptr<ConnectionGate> m_gate;
    AccessGuard m_guard;
    StaticFiles m_files;
    InvokeEndpoint m_invoke;
    EventStream m_events;
};

}
