/*
 * Carries messages between the page and the host over a WebKit script message handler that can
 * reply. A user script is injected at document start, and each string the page posts arrives on
 * the main thread, is parsed as JSON, and is either answered at once or submitted to the call
 * queue. A PendingReply travels with each queued call, so the answer can go back after the handler
 * has returned. Host events take the opposite path, as a script evaluated in the page.
 */
#include "shell/script_bridge.h"

#include "models/json.h"
#include "shell/bridge_script.h"
#include "shell/glib_ptr.h"

#include <memory>

namespace quillora {

namespace {

constexpr char const handler_name[] = "quillora";

// An Ok text is spliced in unquoted, so it must already be valid JSON: "null" gives
// {"ok":true,"result":null}. A rejection is plain text and gets quoted, so its own quotes and line
// breaks cannot break the envelope.
std::string envelope(Reply const& reply)
{
    if (reply.kind == ReplyKind::Ok)
        return R"({"ok":true,"result":)" + reply.text + "}";
    return R"({"ok":false,"error":)" + dump_compact(Json(reply.text)) + "}";
}

// One message's way back to the page. WebKit serialises a reply value with the JavaScriptCore
// context it made the message value in; a value from any other context is read across two VMs,
// which corrupts their heaps. So the answer is made in the message's own context, and both are
// held until it has gone, which may be after the handler returned (a call queued behind the
// folder chooser, a search answered from its thread). Main thread only, like every JSC call.
class PendingReply {
public:
    // The context getter returns a borrowed pointer, hence the extra reference; the destructor
    // drops both.
    PendingReply(JSCValue* message, WebKitScriptMessageReply* reply)
        : m_context(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))))
        , m_reply(webkit_script_message_reply_ref(reply))
    {
    }
    ~PendingReply()
    {
        webkit_script_message_reply_unref(m_reply);
        g_object_unref(m_context);
    }
    PendingReply(PendingReply const&) = delete;
    PendingReply& operator=(PendingReply const&) = delete;

    void send(Reply const& answer) const
    {
        GObjectPtr<JSCValue> value(jsc_value_new_string(m_context, envelope(answer).c_str()));
        webkit_script_message_reply_return_value(m_reply, value.get());
    }

private:
    JSCContext* m_context;
    WebKitScriptMessageReply* m_reply;
};

}

ScriptBridge::ScriptBridge(WebKitWebView* view, CallQueue& queue, Hooks hooks)
    : m_view(WEBKIT_WEB_VIEW(g_object_ref(view)))
    , m_queue(queue)
    , m_hooks(std::move(hooks))
{
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(m_view);
    WebKitUserScript* script = webkit_user_script_new(window_bridge_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
    // Connected before the handler name is registered, so no message can arrive unheard. The
    // detail after "::" must match handler_name.
    g_signal_connect(manager, "script-message-with-reply-received::quillora", G_CALLBACK(on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler_name, nullptr);
}

ScriptBridge::~ScriptBridge()
{
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(m_view);
    g_signal_handlers_disconnect_by_data(manager, this);
    g_object_unref(m_view);
}

gboolean ScriptBridge::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer self)
{
    if (!jsc_value_is_string(value)) {
        webkit_script_message_reply_return_error_message(reply, "quillora bridge messages are JSON text");
        // TRUE tells WebKit that the reply has been or will be given, so it does not answer by
        // itself.
        return TRUE;
    }
    static_cast<ScriptBridge*>(self)->handle(value, reply);
    return TRUE;
}

void ScriptBridge::handle(JSCValue* message_value, WebKitScriptMessageReply* message_reply)
{
    char* message_text = jsc_value_to_string(message_value);
    auto parsed = parse_json(message_text);
    g_free(message_text);
    // Text that does not parse becomes a null value, which leaves kind empty and ends in the
    // malformed-message rejection below.
    Json message = parsed ? std::move(*parsed) : Json();
    std::string kind = message.is_object() && message.value("kind", Json()).is_string() ? message["kind"].get<std::string>() : "";
    auto reply = std::make_shared<PendingReply const>(message_value, message_reply);

    if (kind == "start-dragging") {
        if (m_hooks.start_dragging)
            m_hooks.start_dragging();
        reply->send(Reply { ReplyKind::Ok, "null" });
        return;
    }
    // The command is looked up only when kind is "invoke", which already proves that the message
    // is an object.
    if (kind != "invoke" || !message.value("command", Json()).is_string()) {
        reply->send(Reply { ReplyKind::Rejected, "malformed bridge message" });
        return;
    }

    std::string command = message["command"].get<std::string>();
    // Missing args become an empty object. The conditional yields a temporary copy, and binding it
    // to a const reference keeps it alive to the end of the function.
    Json const& args = message.contains("args") ? message["args"] : Json::object();
    // The callback shares ownership of the reply, which keeps the context alive until the answer
    // comes. The page is answered first, then the hook is told.
    m_queue.submit(command, dump_compact(args), [this, reply, command](Reply const& answer) {
        reply->send(answer);
        if (m_hooks.answered)
            m_hooks.answered(command, answer);
    });
}

void ScriptBridge::deliver_event(std::string const& event_name, std::string const& payload_json)
{
    // Both arguments are quoted as string literals, so the page receives the payload as JSON text,
    // not as an object: {"a":1} is passed as "{\"a\":1}". The leading test makes this a no-op
    // while the page has not defined the function.
    std::string script = "window.__quilloraDeliverEvent && window.__quilloraDeliverEvent(" + dump_compact(Json(event_name))
        + "," + dump_compact(Json(payload_json)) + ");";
    webkit_web_view_evaluate_javascript(m_view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}
