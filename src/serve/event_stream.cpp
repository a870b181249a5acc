#include "serve/event_stream.h"

#include <algorithm>

namespace quillora {

namespace {

constexpr guint heartbeat_seconds = 15;

void send(SoupServerMessage* message, std::string const& chunk)
{
    soup_message_body_append(soup_server_message_get_response_body(message), SOUP_MEMORY_COPY, chunk.data(), chunk.size());
    // The server pauses a streamed answer whenever it has written everything it was given.
    soup_server_message_unpause(message);
}

}

EventStream::EventStream() { m_heartbeat_source = g_timeout_add_seconds(heartbeat_seconds, on_heartbeat, this); }

EventStream::~EventStream()
{
    g_source_remove(m_heartbeat_source);
    for (Client const& client : m_clients) {
        g_signal_handler_disconnect(client.message, client.finished_handler);
        g_object_unref(client.message);
    }
}

void EventStream::add_client(SoupServerMessage* message)
{
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    soup_message_headers_replace(headers, "Content-Type", "text/event-stream");
    soup_message_headers_replace(headers, "Cache-Control", "no-store");
    bool const http_1_0 = soup_server_message_get_http_version(message) == SOUP_HTTP_1_0;
    soup_message_headers_set_encoding(headers, http_1_0 ? SOUP_ENCODING_EOF : SOUP_ENCODING_CHUNKED);
    soup_message_body_set_accumulate(soup_server_message_get_response_body(message), FALSE);
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);

    gulong handler = g_signal_connect(message, "finished", G_CALLBACK(on_client_finished), this);
    m_clients.push_back(Client { SOUP_SERVER_MESSAGE(g_object_ref(message)), handler });
    // The first chunk sends the headers, so the page sees the stream open at once; a lost
    // connection is retried after a second.
    send(message, "retry: 1000\n\n");
}

void EventStream::broadcast(std::string const& event_name, std::string const& payload_json)
{
    send_to_all("event: " + event_name + "\ndata: " + payload_json + "\n\n");
}

void EventStream::send_to_all(std::string const& chunk)
{
    // Writing resumes from the main loop, so no client finishes (and leaves the list) here.
    for (Client const& client : m_clients)
        send(client.message, chunk);
}

void EventStream::on_client_finished(SoupServerMessage* message, gpointer self)
{
    auto& clients = static_cast<EventStream*>(self)->m_clients;
    auto found = std::find_if(clients.begin(), clients.end(), [&](Client const& c) { return c.message == message; });
    if (found == clients.end())
        return;
    g_signal_handler_disconnect(found->message, found->finished_handler);
    clients.erase(found);
    g_object_unref(message);
}

gboolean EventStream::on_heartbeat(gpointer self)
{
    static_cast<EventStream*>(self)->send_to_all(": heartbeat\n\n");
    return G_SOURCE_CONTINUE;
}

}
