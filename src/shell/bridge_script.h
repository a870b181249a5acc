#pragma once

namespace quillora {

// Defines window.quilloraHost in the window: calls and their answers travel as JSON text so
// that the key order of every answer survives the trip.
inline constexpr char const window_bridge_script[] = R"JS((() => {
  if (window.quilloraHost) return;
  const port = window.webkit.messageHandlers.quillora;
  const listeners = new Map();
  const send = (message) => port.postMessage(JSON.stringify(message));
  const unwrap = (text) => {
    const answer = JSON.parse(text);
    if (answer.ok) return answer.result;
    throw answer.error;
  };
  const host = {
    invoke(command, args) {
      return send({ kind: "invoke", command: String(command), args: args ?? {} }).then(unwrap);
    },
    listen(eventName, handler) {
      const set = listeners.get(eventName) ?? new Set();
      set.add(handler);
      listeners.set(eventName, set);
      return () => set.delete(handler);
    },
    startDragging() {
      return send({ kind: "start-dragging" }).then(unwrap);
    },
  };
  Object.defineProperty(window, "quilloraHost", { value: Object.freeze(host), enumerable: true });
  Object.defineProperty(window, "__quilloraDeliverEvent", {
    value: (eventName, payloadText) => {
      const payload = JSON.parse(payloadText);
      for (const handler of listeners.get(eventName) ?? []) {
        try { handler({ event: eventName, payload }); } catch (error) { console.error(error); }
      }
    },
  });
})();)JS";

}
