// `quillora serve` stays up for its own page whatever another local process sends it (deep
// JSON, idle connections, descriptor exhaustion, oversized bodies), and --open never puts
// the token on a command line.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { httpRequest, sessionCookie } from "./support/rawHttp.mjs";
import { startQuilloraServe } from "./support/quilloraServe.mjs";

const loadSettings = JSON.stringify({ command: "load_app_config", args: {} });

function invoke(serve, cookie, body) {
  return httpRequest(serve.port, {
    method: "POST",
    path: "/api/invoke",
    headers: { host: `127.0.0.1:${serve.port}`, origin: serve.origin, "content-type": "application/json", cookie },
    body,
  });
}

// A connection that sends `text` (maybe nothing) and then waits.
function openConnection(port, text = "") {
  return new Promise((resolve, reject) => {
    const socket = connect(port, "127.0.0.1");
    socket.on("error", () => {});
    socket.once("connect", () => {
      socket.write(text);
      resolve(socket);
    });
    socket.once("error", reject);
  });
}

// Everything the server sends on a raw connection until it hangs up.
function exchange(port, text) {
  return new Promise((resolve, reject) => {
    const socket = connect(port, "127.0.0.1", () => socket.write(text));
    let received = "";
    socket.setEncoding("latin1");
    socket.on("data", (chunk) => (received += chunk));
    socket.on("close", () => resolve(received));
    socket.on("error", reject);
  });
}

const closedByServer = (socket) => new Promise((resolve) => (socket.destroyed ? resolve() : socket.once("close", resolve)));

function closeAll(sockets) {
  for (const socket of sockets) socket.destroy();
}

describe("one server under abuse", () => {
  let serve;
  let cookie;
  before(async () => {
    serve = await startQuilloraServe();
    cookie = await sessionCookie(serve);
  });
  after(async () => {
    await serve?.stop();
  });

  test("arguments nested 100,000 levels deep are rejected with 400 and the server runs on", async () => {
    const depth = 100_000;
    const deep = `{"command":"load_app_config","args":{"unused":${"[".repeat(depth)}${"]".repeat(depth)}}}`;
    const answer = await invoke(serve, cookie, deep);
    assert.equal(answer.status, 400);
    assert.match(JSON.parse(answer.body), /nested too deeply/);
    assert.equal((await invoke(serve, cookie, loadSettings)).status, 200);
  });

  test("connections that send no whole request are closed within seconds", { timeout: 30_000 }, async () => {
    const silent = await openConnection(serve.port);
    const halfHeaders = await openConnection(serve.port, `GET / HTTP/1.1\r\nHost: 127.0.0.1:${serve.port}\r\n`);
    const halfBody = await openConnection(
      serve.port,
      `POST /api/invoke HTTP/1.1\r\nHost: 127.0.0.1:${serve.port}\r\nContent-Type: application/json\r\nCookie: ${cookie}\r\nContent-Length: 100\r\n\r\n{"command"`,
    );
    await Promise.all([silent, halfHeaders, halfBody].map(closedByServer));
    assert.equal((await invoke(serve, cookie, loadSettings)).status, 200);
  });

  test("a body over the limit is refused with 413 before it is sent; one of unknown length with 411", async () => {
    const head = (lengthHeader) =>
      `POST /api/invoke HTTP/1.1\r\nHost: 127.0.0.1:${serve.port}\r\nOrigin: ${serve.origin}\r\n` +
      `Content-Type: application/json\r\nCookie: ${cookie}\r\n${lengthHeader}\r\n\r\n`;
    // Not one byte of the body is sent: the answer comes from the headers alone.
    const tooLarge = await exchange(serve.port, head(`Content-Length: ${300 * 1024 * 1024}`));
    assert.match(tooLarge, /^HTTP\/1\.1 413 /);
    const unknownLength = await exchange(serve.port, head("Transfer-Encoding: chunked"));
    assert.match(unknownLength, /^HTTP\/1\.1 411 /);
    assert.equal((await invoke(serve, cookie, loadSettings)).status, 200);
  });
});

describe("running out of file descriptors", () => {
  test("connections up to the descriptor limit and past it, closed again, leave the server answering", { timeout: 60_000 }, async () => {
    const serve = await startQuilloraServe({ fileLimit: 64 });
    try {
      const cookie = await sessionCookie(serve);
      // Leave room for a few connections only, so that accepting runs out of descriptors.
      const inUse = readdirSync(`/proc/${serve.pid}/fd`).length;
      execFileSync("prlimit", [`--pid=${serve.pid}`, `--nofile=${inUse + 4}:64`]);
      const sockets = [];
      for (let i = 0; i < 100; i++) sockets.push(await openConnection(serve.port));
      await sleep(500);
      closeAll(sockets);
      assert.equal((await invoke(serve, cookie, loadSettings)).status, 200);
      assert.match(serve.output().stderr, /cannot accept connections for now \(.*Too many open files\)/);
    } finally {
      await serve.stop();
    }
  });

  test("idle connections over the cap give way to a request by themselves", { timeout: 60_000 }, async () => {
    const serve = await startQuilloraServe({ fileLimit: 64 });
    try {
      const cookie = await sessionCookie(serve);
      // More than the 32 connections a limit of 64 descriptors lets in at once.
      const sockets = [];
      for (let i = 0; i < 40; i++) sockets.push(await openConnection(serve.port));
      try {
        assert.equal((await invoke(serve, cookie, loadSettings)).status, 200);
      } finally {
        closeAll(sockets);
      }
    } finally {
      await serve.stop();
    }
  });
});

describe("--open", () => {
  // A stand-in default browser that writes down how it was started and what it was given.
  function fakeBrowser(folders, record) {
    const script = path.join(folders.home, "fake-browser");
    writeFileSync(
      script,
      `#!/bin/sh\npage="\${1#file://}"\n{ printf '%s\\n' "$@"; stat -c '%a' "$page"; cat "$page"; } > "${record}.part" && mv "${record}.part" "${record}"\n`,
    );
    chmodSync(script, 0o755);
    const applications = path.join(folders.dataHome, "applications");
    mkdirSync(applications, { recursive: true });
    writeFileSync(
      path.join(applications, "fake-browser.desktop"),
      `[Desktop Entry]\nType=Application\nName=Fake browser\nExec=${script} %u\nMimeType=text/html;x-scheme-handler/http;\n`,
    );
    writeFileSync(
      path.join(folders.configHome, "mimeapps.list"),
      "[Default Applications]\ntext/html=fake-browser.desktop\nx-scheme-handler/http=fake-browser.desktop\n",
    );
  }

  async function waitForFile(file) {
    for (let waited = 0; !existsSync(file); waited += 100) {
      if (waited > 15_000) throw new Error("the browser was not started");
      await sleep(100);
    }
    return readFileSync(file, "utf8");
  }

  const places = [
    ["in $XDG_RUNTIME_DIR", (outside) => ({ XDG_RUNTIME_DIR: outside, TMPDIR: "/nonexistent" })],
    ["in a private temporary folder when there is no runtime folder", (outside) => ({ XDG_RUNTIME_DIR: "", TMPDIR: outside })],
  ];
  for (const [name, placeEnv] of places) {
    test(`hands the browser a page only the user can read, ${name}, removed when the server stops`, { timeout: 30_000 }, async () => {
      const outside = mkdtempSync(path.join(tmpdir(), "quillora-open-"));
      chmodSync(outside, 0o700);
      const record = path.join(outside, "browser-record");
      const serve = await startQuilloraServe({
        args: ["--open"],
        env: (folders) => {
          fakeBrowser(folders, record);
          return placeEnv(outside);
        },
      });
      try {
        const [argument, mode, ...page] = (await waitForFile(record)).split("\n");
        assert.equal(argument.includes(serve.token), false);
        const pagePath = argument.replace(/^file:\/\//, "");
        assert.ok(pagePath.startsWith(`${outside}/`), pagePath);
        assert.equal(mode, "600");
        assert.ok(page.join("\n").includes(`url=${serve.address}`));
        const pageFolder = path.dirname(pagePath);
        assert.equal(statSync(pageFolder).mode & 0o077, 0);

        await serve.stop();
        assert.equal(existsSync(pagePath), false);
        if (pageFolder !== outside) assert.equal(existsSync(pageFolder), false);
      } finally {
        await serve.stop().catch(() => {});
        rmSync(outside, { recursive: true, force: true });
      }
    });
  }
});
