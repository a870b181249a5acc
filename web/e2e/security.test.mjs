// Nothing but the page opened with this launch's token may reach the commands of
// `quillora serve`: every refused request gets 403 and runs nothing.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync, rmSync } from "node:fs";
import { httpRequest, sessionCookie } from "./support/rawHttp.mjs";
import { startQuilloraServe } from "./support/quilloraServe.mjs";

let serve;
let cookie;
before(async () => {
  serve = await startQuilloraServe();
  cookie = await sessionCookie(serve);
});
after(async () => {
  await serve?.stop();
});

// save_app_config writes the settings file, so any refused call that ran would leave it.
const saveSettings = JSON.stringify({ command: "save_app_config", args: { config: { rootFolders: [] } } });

function goodCall() {
  return {
    method: "POST",
    path: "/api/invoke",
    headers: {
      host: `127.0.0.1:${serve.port}`,
      origin: serve.origin,
      "content-type": "application/json",
      cookie,
    },
    body: saveSettings,
  };
}

function withHeaders(changes) {
  const call = goodCall();
  for (const [name, value] of Object.entries(changes)) {
    if (value === undefined) delete call.headers[name];
    else call.headers[name] = value;
  }
  return call;
}

// A page under a rebound name calls its own origin: Host and Origin agree, and only the
// name gives it away.
const rebound = (host) => withHeaders({ host, origin: `http://${host}` });

const refusedCases = [
  ["Host: evil.example", () => rebound("evil.example")],
  ["Host: evil.example:PORT", () => rebound(`evil.example:${serve.port}`)],
  ["Host: localhost6:PORT", () => rebound(`localhost6:${serve.port}`)],
  ["Host of another port", () => rebound(`127.0.0.1:${serve.port + 1}`)],
  ["Host without a port", () => rebound("127.0.0.1")],
  ["no Host at all", () => ({ ...withHeaders({ host: undefined }), http10: true })],
  ["Origin: null", () => withHeaders({ origin: "null" })],
  ["Origin: http://evil.example", () => withHeaders({ origin: "http://evil.example" })],
  ["Origin of another port", () => withHeaders({ origin: `http://127.0.0.1:${serve.port + 1}` })],
  ["no cookie", () => withHeaders({ cookie: undefined })],
  ["a wrong token in the cookie", () => withHeaders({ cookie: cookie.replace(/=.*/, `=${"0".repeat(32)}`) })],
  ["the cookie of another port", () => withHeaders({ cookie: cookie.replace(/-\d+=/, `-${serve.port + 1}=`) })],
  ["a text/plain POST", () => withHeaders({ "content-type": "text/plain" })],
  ["a form POST", () => withHeaders({ "content-type": "application/x-www-form-urlencoded" })],
  ["a POST with no content type", () => withHeaders({ "content-type": undefined })],
  ["a preflight from another site", () => ({ ...withHeaders({ origin: "http://evil.example" }), method: "OPTIONS", body: undefined })],
  ["the event stream without the cookie", () => ({ ...withHeaders({ cookie: undefined, origin: undefined }), method: "GET", path: "/api/events", body: undefined })],
  ["the page without the cookie", () => ({ ...withHeaders({ cookie: undefined, origin: undefined }), method: "GET", path: "/", body: undefined })],
  ["a wrong token in the address", () => ({ ...withHeaders({ cookie: undefined, origin: undefined }), method: "GET", path: `/?token=${"f".repeat(32)}`, body: undefined })],
];

describe("refused requests", () => {
  for (const [name, makeCall] of refusedCases) {
    test(`${name}: 403, no command run, no CORS headers`, { timeout: 10_000 }, async () => {
      const call = makeCall();
      const answer = call.http10 ? await http10Request(call) : await httpRequest(serve.port, call);
      const ran = existsSync(serve.settingsFile);
      // Gone again, so that the next case is judged on its own.
      if (ran) rmSync(serve.settingsFile);
      assert.equal(ran, false, "the refused call must not have run");
      assert.equal(answer.status, 403);
      assert.deepEqual(Object.keys(answer.headers).filter((header) => header.startsWith("access-control-")), []);
      assert.equal(answer.headers["set-cookie"], undefined);
    });
  }
});

describe("the page opened with the token", () => {
  test("trades the token for a strict, script-proof cookie and leaves the token behind", async () => {
    const answer = await httpRequest(serve.port, { path: `/?token=${serve.token}` });
    assert.equal(answer.status, 303);
    assert.equal(new URL(answer.headers.location, serve.origin).href, `${serve.origin}/`);
    const [setCookie] = answer.headers["set-cookie"];
    assert.match(setCookie, new RegExp(`^quillora-session-${serve.port}=${serve.token};`));
    assert.match(setCookie, /; HttpOnly/);
    assert.match(setCookie, /; SameSite=Strict/);
  });

  test("runs a correct call, from either loopback name", async () => {
    const answer = await httpRequest(serve.port, goodCall());
    assert.equal(answer.status, 200);
    assert.equal(answer.body.toString(), "null");
    assert.deepEqual(JSON.parse(readFileSync(serve.settingsFile, "utf8")).rootFolders, []);

    const byName = withHeaders({ host: `localhost:${serve.port}`, origin: `http://localhost:${serve.port}` });
    byName.body = JSON.stringify({ command: "load_app_config", args: {} });
    const loaded = await httpRequest(serve.port, byName);
    assert.equal(loaded.status, 200);
    assert.deepEqual(JSON.parse(loaded.body).rootFolders, []);
  });

  test("never prints the token again, nor anything else", () => {
    const { stdout, stderr } = serve.output();
    assert.equal(stdout, `${serve.address}\n`);
    assert.equal(stderr.includes(serve.token), false);
  });
});

// node:http always sends Host, so a request without one is written by hand.
async function http10Request(call) {
  const { connect } = await import("node:net");
  return new Promise((resolve, reject) => {
    const socket = connect(serve.port, "127.0.0.1");
    const headerLines = Object.entries(call.headers).map(([name, value]) => `${name}: ${value}\r\n`);
    socket.write(
      `${call.method} ${call.path} HTTP/1.0\r\n${headerLines.join("")}content-length: ${Buffer.byteLength(call.body ?? "")}\r\n\r\n${call.body ?? ""}`,
    );
    let text = "";
    socket.setEncoding("latin1");
    socket.on("data", (chunk) => (text += chunk));
    socket.on("end", () => {
      const [head] = text.split("\r\n\r\n");
      const [statusLine, ...lines] = head.split("\r\n");
      const headers = Object.fromEntries(lines.map((line) => [line.slice(0, line.indexOf(":")).toLowerCase(), line.slice(line.indexOf(":") + 1).trim()]));
      resolve({ status: Number(statusLine.split(" ")[1]), headers });
    });
    socket.on("error", reject);
  });
}
