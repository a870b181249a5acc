#pragma once

#include "utils/result.h"

#include <libsoup/soup.h>

#include <memory>
#include <string_view>
#include <vector>

namespace quillora {

// Accepts the connections of `quillora serve` on 127.0.0.1 and hands them to the HTTP server,
// so that no local process can wear the server out: a connection has a few seconds to send a
// complete request, only so many are open at once, and when the process runs out of file
// descriptors, accepting pauses and resumes by itself once some are free. Each connection
// carries one request. Main thread only.
class ConnectionGate {
public:
    // Port 0 takes any free port.
    static Result<std::unique_ptr<ConnectionGate>> create(SoupServer* server, unsigned port);
    ~ConnectionGate();
    ConnectionGate(ConnectionGate const&) = delete;
    ConnectionGate& operator=(ConnectionGate const&) = delete;

    unsigned port() const { return m_port; }

    // Sends `response` (a whole HTTP response) to a request whose body must not be read, then
    // throws away whatever the client still sends for a moment before hanging up, so that the
    // answer is not lost to a reset.
    void answer_unread(SoupServerMessage* message, std::string_view response);

private:
    struct Connection;

    ConnectionGate(SoupServer* server, GSocket* listener, unsigned port, std::size_t most_open);

    void start_accepting();
    void stop_accepting();
    void accept_waiting();
    void admit(GSocket* socket);
    void request_read(SoupServerMessage* message);
    Connection* find(SoupServerMessage* message);
    void sweep();
    void schedule_sweep();

    static gboolean on_incoming(GSocket*, GIOCondition, gpointer self);
    static gboolean on_sweep(gpointer self);

    SoupServer* m_server;
    GSocket* m_listener;
    unsigned m_port;
    std::size_t m_most_open;
    std::vector<std::unique_ptr<Connection>> m_connections;
    GSource* m_accept_source { nullptr };
    guint m_sweep_source { 0 };
    gulong m_request_read_handler { 0 };
    bool m_out_of_descriptors { false };
};

}
