#pragma once

#include <libsoup/soup.h>

#include <string>
#include <vector>

namespace quillora {

// GET /api/events: host events as Server-Sent Events, one `event:` line with the event's name
// and one `data:` line with its JSON payload. Connections stay open; a comment every few
// seconds keeps them alive and shows which clients have gone, so they are dropped.
// Main thread only.
class EventStream {
public:
    EventStream();
    ~EventStream();
    EventStream(EventStream const&) = delete;
    EventStream& operator=(EventStream const&) = delete;

    void add_client(SoupServerMessage* message);
    void broadcast(std::string const& event_name, std::string const& payload_json);

private:
    struct Client {
        SoupServerMessage* message;
        gulong finished_handler;
    };

    void send_to_all(std::string const& chunk);
    static void on_client_finished(SoupServerMessage* message, gpointer self);
    static gboolean on_heartbeat(gpointer self);

    std::vector<Client> m_clients;
    guint m_heartbeat_source { 0 };
};

}
