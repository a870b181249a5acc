/*
 * Ties the HTTP server to its access check, its API endpoints and the front end's files. For a
 * request, screen() runs once the headers are in and either sets an answer or leaves the status
 * unset; libsoup calls route() after the body only in the second case. The gate does the listening
 * and supplies the port the guard works with, so listen() has to succeed before the launch address
 * is used.
 */
#include "serve/loopback_server.h"

#include "commands/workspace_images.h"
#include "serve/http_response.h"
#include "serve/image_endpoint.h"

namespace quillora {

namespace {

constexpr char const refusal[] = "forbidden: open the address that `quillora serve` printed";

// Room for the largest note the app saves, with the JSON around it.
constexpr goffset max_body_bytes = goffset { 256 } * 1024 * 1024;

// The answer to a body that is not to be read at all: one of unknown length, or one over the limit.
std::optional<std::string> body_refusal(SoupMessageHeaders* request)
{
    switch (soup_message_headers_get_encoding(request)) {
    case SOUP_ENCODING_CHUNKED:
        return plain_response_text(SOUP_STATUS_LENGTH_REQUIRED, "a request body needs a Content-Length");
    case SOUP_ENCODING_CONTENT_LENGTH:
        // A body of exactly 256 MiB, 268435456 bytes, still passes.
        if (soup_message_headers_get_content_length(request) > max_body_bytes)
            return plain_response_text(SOUP_STATUS_REQUEST_ENTITY_TOO_LARGE, "request body larger than 256 MiB");
        return std::nullopt;
    // A request with neither a Content-Length nor chunked encoding, such as a plain GET, has no
    // body to limit.
    default:
        return std::nullopt;
    }
}

std::optional<std::string_view> header(SoupMessageHeaders* headers, char const* name)
{
    // A repeated header comes back joined with commas, which matches nothing the guard allows.
    char const* value = soup_message_headers_get_list(headers, name);
    // The view points into storage owned by the headers, so it must not be kept beyond the
    // request. A missing header gives nullopt, which stays distinct from an empty one.
    return value ? std::optional<std::string_view>(value) : std::nullopt;
}

std::optional<std::string_view> query_value(GHashTable* query, char const* name)
{
    auto const* value = query ? static_cast<char const*>(g_hash_table_lookup(query, name)) : nullptr;
    return value ? std::optional<std::string_view>(value) : std::nullopt;
}

}

Result<std::unique_ptr<LoopbackServer>> LoopbackServer::create(CallQueue& queue, unsigned port)
{
    // The guard and the files come first, so a failure in either returns before a port is opened.
    AccessGuard guard = TRY(AccessGuard::create());
    StaticFiles files = TRY(StaticFiles::create());
    std::unique_ptr<LoopbackServer> server(new LoopbackServer(queue, std::move(guard), std::move(files)));
    TRY_VOID(server->listen(port));
    return server;
}

LoopbackServer::LoopbackServer(CallQueue& queue, AccessGuard guard, StaticFiles files)
    : m_server(soup_server_new(nullptr, nullptr))
    , m_guard(std::move(guard))
    , m_files(std::move(files))
    , m_invoke(queue)
{
    // Both handlers keep a bare pointer to this object, so it must stay at one address; create()
    // therefore builds it on the heap and it cannot be copied.
    soup_server_add_early_handler(
        m_server, "/",
        [](SoupServer*, SoupServerMessage* message, char const*, GHashTable* query, gpointer self) {
            static_cast<LoopbackServer*>(self)->screen(message, query);
        },
        this, nullptr);
    soup_server_add_handler(
        m_server, "/",
        [](SoupServer*, SoupServerMessage* message, char const* path, GHashTable* query, gpointer self) {
            static_cast<LoopbackServer*>(self)->route(message, path, query);
        },
        this, nullptr);
}

LoopbackServer::~LoopbackServer()
{
    // The gate was created with m_server, so it goes while the server still exists. Members such
    // as m_events are destroyed after this body, so a "finished" signal raised by the disconnect
    // still finds its list of clients.
    m_gate.reset();
    soup_server_disconnect(m_server);
    g_object_unref(m_server);
}

Result<void> LoopbackServer::listen(unsigned port)
{
    m_gate = TRY(ConnectionGate::create(m_server, port));
    // With port 0 the real number is known only now that the gate is listening.
    m_guard.set_port(m_gate->port());
    return {};
}

// Runs when the headers have arrived, before any body is read.
void LoopbackServer::screen(SoupServerMessage* message, GHashTable* query)
{
    SoupMessageHeaders* request = soup_server_message_get_request_headers(message);
    char const* media_type = soup_message_headers_get_content_type(request, nullptr);
    RequestFacts facts {
        .method = soup_server_message_get_method(message),
        .host = header(request, "Host"),
        .origin = header(request, "Origin"),
        .media_type = media_type ? std::optional<std::string_view>(media_type) : std::nullopt,
        .cookies = header(request, "Cookie"),
        .query_token = query_value(query, "token"),
    };

    // One request per connection: none is left open waiting for a next one.
    soup_message_headers_replace(soup_server_message_get_response_headers(message), "Connection", "close");
    switch (m_guard.check(facts)) {
    case Access::Allowed:
        // The size limit applies to requests the guard has let in. The refusal goes through the
        // gate as raw text, because an ordinary libsoup answer would first read the body to its
        // end.
        if (auto refused = body_refusal(request))
            m_gate->answer_unread(message, *refused);
        // Returning without a status is what lets route() run later.
        return;
    case Access::TokenExchange: {
        SoupMessageHeaders* response = soup_server_message_get_response_headers(message);
        // The token in the query is traded for a cookie, and the 303 sends the browser to "/" so
        // that the token leaves the address it shows.
        soup_message_headers_append(response, "Set-Cookie", m_guard.session_cookie().c_str());
        soup_message_headers_replace(response, "Cache-Control", "no-store");
        soup_server_message_set_redirect(message, SOUP_STATUS_SEE_OTHER, "/");
        return;
    }
    case Access::Refused:
        break;
    }
    // Whatever body follows is read and thrown away, never kept.
    soup_message_body_set_accumulate(soup_server_message_get_request_body(message), FALSE);
    respond_plain(message, SOUP_STATUS_FORBIDDEN, refusal);
}

void LoopbackServer::route(SoupServerMessage* message, std::string_view path, GHashTable* query)
{
    std::string_view method = soup_server_message_get_method(message);
    bool const read_only = method == "GET" || method == "HEAD";
    if (path == workspace_image_path && read_only)
        return respond_with_workspace_image(message, query);

    if (path == "/api/invoke" && method == "POST")
        return m_invoke.handle(message);
    if (path == "/api/events" && method == "GET")
        return m_events.add_client(message);
    // Catches unknown API paths and known ones with the wrong method: GET /api/invoke gets this
    // 404, not the 405 below and not a file.
    if (path.starts_with("/api/"))
        return respond_plain(message, SOUP_STATUS_NOT_FOUND, "no such endpoint");
    if (!read_only)
        return respond_plain(message, SOUP_STATUS_METHOD_NOT_ALLOWED, "method not allowed");
    // serve() returns false without having set an answer, so the 404 is written here.
    if (!m_files.serve(message, path))
        respond_plain(message, SOUP_STATUS_NOT_FOUND, "not found");
}

void LoopbackServer::deliver_event(std::string const& event_name, std::string const& payload_json)
{
    m_events.broadcast(event_name, payload_json);
}

}
