// The host commands a served page sends, in order, with the time each left the page.
export function recordInvokes(page) {
  const sent = [];
  page.on("request", (request) => {
    if (request.method() !== "POST" || !request.url().endsWith("/api/invoke")) return;
    const { command, args } = JSON.parse(request.postData() ?? "{}");
    sent.push({ command, args, at: Date.now() });
  });
  return {
    sent,
    count: (command) => sent.filter((call) => call.command === command).length,
    clear: () => sent.splice(0),
  };
}
