#pragma once

#include "app/call_queue.h"

#include <webkit/webkit.h>

#include <functional>
#include <string>

namespace quillora {

// Connects the page's window.quilloraHost to the host: calls go into the call queue, answers
// come back as JSON text, and host events are delivered into the page.
class ScriptBridge {
public:
    struct Hooks {
        std::function<void()> start_dragging;
        // Told after each answered call (used by the start-up self-test).
        std::function<void(std::string const& command, Reply const& reply)> answered;
    };

    ScriptBridge(WebKitWebView* view, CallQueue& queue, Hooks hooks);
    ~ScriptBridge();
    ScriptBridge(ScriptBridge const&) = delete;
    ScriptBridge& operator=(ScriptBridge const&) = delete;

    // Main thread only.
    void deliver_event(std::string const& event_name, std::string const& payload_json);

private:
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer self);
    void handle(JSCValue* message_value, WebKitScriptMessageReply* message_reply);

    WebKitWebView* m_view;
    CallQueue& m_queue;
    Hooks m_hooks;
};

}
