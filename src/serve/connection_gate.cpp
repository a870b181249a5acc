#include "serve/connection_gate.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace quillora {

namespace {

// Long enough for a browser on a busy machine to send any request the app makes, a note of
// the largest size included; far too short to hold the server by waiting.
constexpr gint64 request_microseconds = 5 * G_USEC_PER_SEC;
// How long the rest of a refused body is read and thrown away after its answer.
constexpr gint64 draining_microseconds = 2 * G_USEC_PER_SEC;
// A connection shut for taking too long that the server has not closed by then is closed here.
constexpr gint64 closing_microseconds = 1 * G_USEC_PER_SEC;
constexpr guint sweep_milliseconds = 250;
constexpr std::size_t most_connections = 256;

// Half the descriptors, at most `most_connections`, so the commands keep files to open.
std::size_t open_connection_cap()
{
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return most_connections;
    return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur / 2), 1, most_connections);
}

bool same_endpoint(GSocketAddress* a, GSocketAddress* b)
{
    if (a == b)
        return true;
    if (!G_IS_INET_SOCKET_ADDRESS(a) || !G_IS_INET_SOCKET_ADDRESS(b))
        return false;
    auto* x = G_INET_SOCKET_ADDRESS(a);
    auto* y = G_INET_SOCKET_ADDRESS(b);
    return g_inet_socket_address_get_port(x) == g_inet_socket_address_get_port(y)
        && g_inet_address_equal(g_inet_socket_address_get_address(x), g_inet_socket_address_get_address(y));
}

}

struct ConnectionGate::Connection {
    enum class State {
        Waiting,  // for a whole request, until the deadline
        Serving,  // the request is in; answering takes as long as it takes
        Shut,     // shut down for missing its deadline; the server closes it
        Draining, // answered without reading its body; reading the rest until the deadline
    };

    Connection(GSocketConnection* stream, GSocketAddress* remote, gint64 deadline)
        : stream(stream), remote(remote), deadline(deadline)
    {
    }
    ~Connection()
    {
        if (drain_source) {
            g_source_destroy(drain_source);
            g_source_unref(drain_source);
        }
        g_io_stream_close(G_IO_STREAM(stream), nullptr, nullptr);
        if (stolen)
            g_object_unref(stolen);
        g_object_unref(remote);
        g_object_unref(stream);
    }
    Connection(Connection const&) = delete;
    Connection& operator=(Connection const&) = delete;

    GSocket* socket() const { return g_socket_connection_get_socket(stream); }
    bool closed() const { return g_io_stream_is_closed(G_IO_STREAM(stream)); }

    // Reads and drops what has arrived; false once the client has finished or gone.
    bool drop_input()
    {
        char buffer[64 * 1024];
        for (;;) {
            GError* error = nullptr;
            gssize got = g_socket_receive(socket(), buffer, sizeof buffer, nullptr, &error);
            if (got > 0)
                continue;
            bool const more_later = got < 0 && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK);
            if (error)
                g_error_free(error);
            return more_later;
        }
    }

    GSocketConnection* stream;
    GSocketAddress* remote;
    State state { State::Waiting };
    gint64 deadline;
    GIOStream* stolen { nullptr };
    GSource* drain_source { nullptr };
};

Result<std::unique_ptr<ConnectionGate>> ConnectionGate::create(SoupServer* server, unsigned port)
{
    GError* error = nullptr;
    GSocket* listener = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, &error);
    if (listener) {
        GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
        GSocketAddress* address = g_inet_socket_address_new(loopback, static_cast<guint16>(port));
        g_object_unref(loopback);
        g_socket_set_listen_backlog(listener, SOMAXCONN);
        if (!g_socket_bind(listener, address, TRUE, &error) || !g_socket_listen(listener, &error))
            g_clear_object(&listener);
        g_object_unref(address);
    }
    if (!listener) {
        std::string message = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + error->message;
        g_error_free(error);
        return make_error(std::move(message));
    }
    g_socket_set_blocking(listener, FALSE);

    GSocketAddress* bound = g_socket_get_local_address(listener, nullptr);
    unsigned const bound_port = bound ? g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound)) : port;
    if (bound)
        g_object_unref(bound);
    return std::unique_ptr<ConnectionGate>(new ConnectionGate(server, listener, bound_port, open_connection_cap()));
}

ConnectionGate::ConnectionGate(SoupServer* server, GSocket* listener, unsigned port, std::size_t most_open)
    : m_server(server)
    , m_listener(listener)
    , m_port(port)
    , m_most_open(most_open)
{
    m_request_read_handler = g_signal_connect(server, "request-read",
        G_CALLBACK(+[](SoupServer*, SoupServerMessage* message, gpointer self) { static_cast<ConnectionGate*>(self)->request_read(message); }),
        this);
    start_accepting();
}

ConnectionGate::~ConnectionGate()
{
    stop_accepting();
    if (m_sweep_source)
        g_source_remove(m_sweep_source);
    g_signal_handler_disconnect(m_server, m_request_read_handler);
    m_connections.clear();
    g_socket_close(m_listener, nullptr);
    g_object_unref(m_listener);
}

void ConnectionGate::start_accepting()
{
    if (m_accept_source)
        return;
    m_accept_source = g_socket_create_source(m_listener, G_IO_IN, nullptr);
    g_source_set_callback(m_accept_source, reinterpret_cast<GSourceFunc>(+on_incoming), this, nullptr);
    g_source_attach(m_accept_source, nullptr);
}

void ConnectionGate::stop_accepting()
{
    if (!m_accept_source)
        return;
    g_source_destroy(m_accept_source);
    g_source_unref(m_accept_source);
    m_accept_source = nullptr;
}

gboolean ConnectionGate::on_incoming(GSocket*, GIOCondition, gpointer self)
{
    static_cast<ConnectionGate*>(self)->accept_waiting();
    return G_SOURCE_CONTINUE;
}

// Takes every waiting connection there is room for. A full house, or no descriptor left for
// one more, pauses accepting: the kernel keeps the rest waiting, and the sweep resumes.
void ConnectionGate::accept_waiting()
{
    while (m_connections.size() < m_most_open) {
        GError* error = nullptr;
        if (GSocket* socket = g_socket_accept(m_listener, nullptr, &error)) {
            m_out_of_descriptors = false;
            admit(socket);
            continue;
        }
        bool const none_waiting = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK);
        // The client hung up before it was taken; the next one may be fine.
        bool const gone = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED);
        if (!none_waiting && !gone && !m_out_of_descriptors) {
            std::fprintf(stderr, "quillora serve: cannot accept connections for now (%s); waiting until resources are free\n", error->message);
            m_out_of_descriptors = true;
        }
        g_error_free(error);
        if (none_waiting)
            return;
        if (!gone)
            break;
    }
    stop_accepting();
    schedule_sweep();
}

void ConnectionGate::admit(GSocket* socket)
{
    g_socket_set_option(socket, IPPROTO_TCP, TCP_NODELAY, TRUE, nullptr);
    GSocketConnection* stream = g_socket_connection_factory_create_connection(socket);
    GSocketAddress* remote = g_socket_get_remote_address(socket, nullptr);
    GSocketAddress* local = g_socket_get_local_address(socket, nullptr);
    g_object_unref(socket);
    if (!remote || !local) {
        g_clear_object(&remote);
        g_clear_object(&local);
        g_io_stream_close(G_IO_STREAM(stream), nullptr, nullptr);
        g_object_unref(stream);
        return;
    }
    // Listed before the server sees it: a request already there is read at once.
    m_connections.push_back(std::make_unique<Connection>(stream, remote, g_get_monotonic_time() + request_microseconds));
    soup_server_accept_iostream(m_server, G_IO_STREAM(stream), local, remote, nullptr);
    g_object_unref(local);
    schedule_sweep();
}

ConnectionGate::Connection* ConnectionGate::find(SoupServerMessage* message)
{
    GSocketAddress* remote = soup_server_message_get_remote_address(message);
    if (!remote)
        return nullptr;
    auto found = std::find_if(m_connections.begin(), m_connections.end(),
        [remote](auto const& connection) { return !connection->closed() && same_endpoint(connection->remote, remote); });
    return found == m_connections.end() ? nullptr : found->get();
}

void ConnectionGate::request_read(SoupServerMessage* message)
{
    if (Connection* connection = find(message); connection && connection->state == Connection::State::Waiting)
        connection->state = Connection::State::Serving;
}

void ConnectionGate::answer_unread(SoupServerMessage* message, std::string_view response)
{
    Connection* connection = find(message);
    GIOStream* stolen = soup_server_message_steal_connection(message);
    if (!connection) {
        if (stolen) {
            g_io_stream_close(stolen, nullptr, nullptr);
            g_object_unref(stolen);
        }
        return;
    }
    connection->stolen = stolen;
    // A short answer fits the empty send buffer of a fresh connection.
    g_socket_send(connection->socket(), response.data(), response.size(), nullptr, nullptr);
    g_socket_shutdown(connection->socket(), FALSE, TRUE, nullptr);
    connection->state = Connection::State::Draining;
    connection->deadline = g_get_monotonic_time() + draining_microseconds;
    connection->drain_source = g_socket_create_source(connection->socket(), G_IO_IN, nullptr);
    g_source_set_callback(connection->drain_source,
        reinterpret_cast<GSourceFunc>(+[](GSocket*, GIOCondition, gpointer data) -> gboolean {
            auto* draining = static_cast<Connection*>(data);
            if (draining->drop_input())
                return G_SOURCE_CONTINUE;
            // Done: the sweep drops the closed connection.
            g_io_stream_close(G_IO_STREAM(draining->stream), nullptr, nullptr);
            return G_SOURCE_REMOVE;
        }),
        connection, nullptr);
    g_source_attach(connection->drain_source, nullptr);
}

void ConnectionGate::sweep()
{
    gint64 const now = g_get_monotonic_time();
    std::erase_if(m_connections, [now](auto const& connection) {
        using State = Connection::State;
        if (connection->closed())
            return true;
        if (connection->state == State::Serving || now < connection->deadline)
            return false;
        if (connection->state == State::Waiting) {
            // The server sees the end of its input and closes the connection itself.
            g_socket_shutdown(connection->socket(), TRUE, TRUE, nullptr);
            connection->state = State::Shut;
            connection->deadline = now + closing_microseconds;
            return false;
        }
        return true;
    });
    if (m_connections.size() < m_most_open)
        start_accepting();
}

void ConnectionGate::schedule_sweep()
{
    if (!m_sweep_source)
        m_sweep_source = g_timeout_add(sweep_milliseconds, on_sweep, this);
}

gboolean ConnectionGate::on_sweep(gpointer self)
{
    auto* gate = static_cast<ConnectionGate*>(self);
    gate->sweep();
    if (gate->m_connections.empty()) {
        gate->m_sweep_source = 0;
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

}
