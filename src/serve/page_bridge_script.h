#pragma once

namespace quillora {

// Defines window.quilloraHost in a page served by `quillora serve`: calls are POSTed to
// /api/invoke, host events arrive over Server-Sent Events from /api/events. Answers are read
// as text and parsed on the page, as in the window, so their key order is kept.
inline constexpr char const page_bridge_script[] = R"JS((() => {
  if (window.quilloraHost) return;
  const listeners = new Map();
  const keepaliveLimit = 60000;
  const stream = new EventSource("/api/events");
  // A call waits until the event stream is connected (or has failed once), so events caused
  // by a call, such as those of a new watcher, cannot slip past the listener.
  const streamSettled = new Promise((resolve) => {
    stream.addEventListener("open", resolve, { once: true });
    stream.addEventListener("error", resolve, { once: true });
  });
  const deliver = (message) => {
    const payload = JSON.parse(message.data);
    for (const handler of listeners.get(message.type) ?? []) {
      try { handler({ event: message.type, payload }); } catch (error) { console.error(error); }
    }
  };
  const failureMessage = async (response) => {
    const text = await response.text();
    const isJson = (response.headers.get("Content-Type") ?? "").startsWith("application/json");
    return isJson ? JSON.parse(text) : text || `HTTP ${response.status}`;
  };
  const host = {
    async invoke(command, args) {
      await streamSettled;
      let response;
      const body = JSON.stringify({ command: String(command), args: args ?? {} });
      // A save started as the page goes away still reaches the host (browsers allow this for
      // bodies up to 64 KiB).
      const keepalive = (body.length < keepaliveLimit ? new TextEncoder().encode(body).length : body.length) < keepaliveLimit;
      try {
        response = await fetch("/api/invoke", {
          method: "POST",
          headers: { "Content-Type": "application/json" },
          // Chromium sends a large body (a search's list of files) far sooner as a Blob.
          body: keepalive ? body : new Blob([body], { type: "application/json" }),
          cache: "no-store",
          keepalive,
        });
      } catch (error) {
        throw `quillora serve is not reachable: ${error.message}`;
      }
      if (!response.ok) throw await failureMessage(response);
      return JSON.parse(await response.text());
    },
    listen(eventName, handler) {
      let handlers = listeners.get(eventName);
      if (!handlers) {
        handlers = new Set();
        listeners.set(eventName, handlers);
        stream.addEventListener(eventName, deliver);
      }
      handlers.add(handler);
      return () => handlers.delete(handler);
    },
    // A browser tab has no window of ours to move.
    startDragging() {
      return Promise.resolve();
    },
  };
  Object.defineProperty(window, "quilloraHost", { value: Object.freeze(host), enumerable: true });
})();)JS";

}
