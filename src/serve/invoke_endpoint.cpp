/*
 * Turns a POST body into a command name and JSON arguments, submits them to the call queue and
 * writes the reply as an HTTP answer. A malformed request is rejected before it reaches the queue.
 * The reply may come during submit() or later from the main loop, and a shared object holding the
 * message covers both cases by pausing the response when no reply has come yet.
 */
#include "serve/invoke_endpoint.h"

#include "models/json.h"
#include "serve/http_response.h"

#include <memory>

namespace quillora {

namespace {

constexpr unsigned status_failed = 422;
constexpr unsigned status_rejected = SOUP_STATUS_BAD_REQUEST;

struct Invocation {
    std::string command;
    std::string arguments_json;
};

Result<Invocation> read_invocation(SoupServerMessage* message)
{
    // The bytes belong to this flattened copy, so it is released only after the parse has read
    // them.
    GBytes* body = soup_message_body_flatten(soup_server_message_get_request_body(message));
    gsize size = 0;
    auto const* data = static_cast<char const*>(g_bytes_get_data(body, &size));
    auto parsed = parse_json(std::string_view(data ? data : "", size));
    g_bytes_unref(body);

    if (!parsed)
        return make_error("invalid invoke request: " + parsed.error().message);
    Json const& request = *parsed;
    if (!request.is_object())
        return make_error("invalid invoke request: expected a JSON object with `command` and `args`");
    auto command = request.find("command");
    if (command == request.end() || !command->is_string())
        return make_error("invalid invoke request: `command` must be a string");
    auto args = request.find("args");
    // A request without `args` calls the command with an empty object; an `args` that is present
    // is passed on whatever its type, since it is not checked here.
    std::string arguments_json = args == request.end() ? "{}" : dump_compact(*args);
    return Invocation { command->get<std::string>(), std::move(arguments_json) };
}

void answer(SoupServerMessage* message, Reply const& reply)
{
    soup_message_headers_replace(soup_server_message_get_response_headers(message), "Cache-Control", "no-store");
    switch (reply.kind) {
    case ReplyKind::Ok:
        // The text of a successful reply is already JSON and goes out as it is. The other two
        // kinds carry a bare message, which is encoded as a JSON string: no file becomes "no
        // file", quotes included.
        respond(message, SOUP_STATUS_OK, "application/json", reply.text);
        return;
    case ReplyKind::Failed:
        respond(message, status_failed, "application/json", dump_compact(Json(reply.text)));
        return;
    case ReplyKind::Rejected:
        break;
    }
    respond(message, status_rejected, "application/json", dump_compact(Json(reply.text)));
}

// A call that may be answered after its handler has returned (it waits behind the folder
// chooser): holds the message, and knows when the client has gone and no answer is wanted.
class PendingAnswer {
public:
    explicit PendingAnswer(SoupServerMessage* message)
        : m_message(SOUP_SERVER_MESSAGE(g_object_ref(message)))
        , m_finished_handler(g_signal_connect(message, "finished", G_CALLBACK(on_finished), this))
    {
    }
    ~PendingAnswer()
    {
        // The handler was given a bare pointer to this object, so it has to be disconnected before
        // the object goes; the message may live on.
        g_signal_handler_disconnect(m_message, m_finished_handler);
        g_object_unref(m_message);
    }
    PendingAnswer(PendingAnswer const&) = delete;
    PendingAnswer& operator=(PendingAnswer const&) = delete;

    void deliver(Reply const& reply)
    {
        // Set even when the client has gone, so that wait_if_unanswered() does not pause a message
        // that will get no further answer.
        m_answered = true;
        if (m_finished)
            return;
        answer(m_message, reply);
        // Unpausing is needed only if wait_if_unanswered() came first; after a reply given within
        // submit() the response was not held back.
        if (m_paused)
            soup_server_message_unpause(m_message);
    }

    // Holds the response back until deliver(), unless the answer is already there.
    void wait_if_unanswered()
    {
        if (m_answered)
            return;
        soup_server_message_pause(m_message);
        m_paused = true;
    }

private:
    static void on_finished(SoupServerMessage*, gpointer self) { static_cast<PendingAnswer*>(self)->m_finished = true; }

    SoupServerMessage* m_message;
    gulong m_finished_handler;
    bool m_answered { false };
    bool m_paused { false };
    bool m_finished { false };
};

}

void InvokeEndpoint::handle(SoupServerMessage* message)
{
    auto invocation = read_invocation(message);
    if (!invocation) {
        answer(message, Reply { ReplyKind::Rejected, invocation.error().message });
        return;
    }
    // Shared between this call and the queued callback, so the message stays referenced until the
    // callback has been dropped too.
    auto pending = std::make_shared<PendingAnswer>(message);
    m_queue.submit(std::move(invocation->command), std::move(invocation->arguments_json),
        [pending](Reply const& reply) { pending->deliver(reply); });
    pending->wait_if_unanswered();
}

}
