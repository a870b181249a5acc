// What `quillora serve` answers to its own page: call outcomes by status, the front end's
// files with and without compression, and the event stream.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import path from "node:path";
import { gunzipSync } from "node:zlib";
import { httpRequest, sessionCookie, streamStart } from "./support/rawHttp.mjs";
import { quilloraBinary, startQuilloraServe } from "./support/quilloraServe.mjs";

let serve;
let headers;
before(async () => {
  // A damaged settings file makes load_app_config fail with its own message.
  serve = await startQuilloraServe({ settings: () => "[1, 2" });
  headers = { cookie: await sessionCookie(serve) };
});
after(async () => {
  await serve?.stop();
});

function invoke(body) {
  return httpRequest(serve.port, {
    method: "POST",
    path: "/api/invoke",
    headers: { ...headers, origin: serve.origin, "content-type": "application/json; charset=utf-8" },
    body: typeof body === "string" ? body : JSON.stringify(body),
  });
}

describe("calls", () => {
  const cases = [
    ["a folder chooser with no display", { command: "select_parent_folder" }, 422, (text) => assert.equal(JSON.parse(text), "没有可用的图形显示，无法打开文件夹选择器")],
    ["a command's failure", { command: "load_app_config", args: {} }, 422, (text) => assert.match(JSON.parse(text), /line 1/)],
    ["an unknown command", { command: "make_coffee", args: {} }, 400, (text) => assert.equal(JSON.parse(text), "command make_coffee not found")],
    ["a bad argument", { command: "save_app_config", args: { config: [] } }, 400, (text) => assert.match(JSON.parse(text), /`config`/)],
    ["arguments that are not an object", { command: "load_app_config", args: [1] }, 400, (text) => assert.match(JSON.parse(text), /load_app_config/)],
    ["a body that is not JSON", "{command:", 400, (text) => assert.match(JSON.parse(text), /invalid invoke request/)],
    ["a body without a command", { args: {} }, 400, (text) => assert.match(JSON.parse(text), /`command`/)],
  ];
  for (const [name, body, status, check] of cases) {
    test(`${name} answers ${status} with the message as a JSON string`, async () => {
      const answer = await invoke(body);
      assert.equal(answer.status, status);
      assert.match(answer.headers["content-type"], /^application\/json/);
      check(answer.body.toString());
    });
  }

  test("a result answers 200 with the compact JSON", async () => {
    const saved = await invoke({ command: "save_app_config", args: { config: { rootFolders: [], editorTheme: "paper" } } });
    assert.equal(saved.status, 200);
    assert.equal(saved.body.toString(), "null");
    const loaded = await invoke({ command: "load_app_config" });
    assert.equal(loaded.status, 200);
    assert.match(loaded.body.toString(), /^\{"rootFolders":\[\],"selectedRootFolderId":null,.*"editorTheme":"paper",/);
  });
});

describe("a long search", () => {
  test("runs while other calls are answered, and a newer search stops it", { timeout: 120_000 }, async () => {
    // A note of about a megabyte named thousands of times: a search that reads gigabytes.
    const note = path.join(serve.workspace, "long.md");
    writeFileSync(note, "release notes and other words\n".repeat(35_000));
    const answered = [];
    const search = (filePaths, query, name) =>
      invoke({ command: "search_workspace", args: { filePaths, query } }).then((answer) => {
        answered.push(name);
        return answer;
      });

    const long = search(Array(6000).fill(note), "release", "long search");
    const saved = path.join(serve.workspace, "saved.md");
    const save = await invoke({ command: "write_text_file", args: { path: saved, content: "# saved" } });
    answered.push("save");
    assert.equal(save.status, 200);
    assert.equal(readFileSync(saved, "utf8"), "# saved");
    const [stopped, newer] = await Promise.all([long, search([note], "NOTES", "newer search")]);

    assert.equal(answered[0], "save");
    assert.equal(stopped.status, 422);
    assert.equal(JSON.parse(stopped.body), "superseded by a newer search");
    assert.equal(newer.status, 200);
    assert.deepEqual(JSON.parse(newer.body).map((hit) => [hit.matchType, hit.matchCount]), [["exact", 35_000]]);
  });
});

describe("the front end's files", () => {
  async function firstScript() {
    const page = await httpRequest(serve.port, { headers });
    const html = page.body.toString();
    return { html, script: html.match(/<script type="module"[^>]*src="\.?(\/[^"]+)"/)[1] };
  }

  test("index.html loads the bridge, a file of the app, before the page's own modules run", async () => {
    const { html } = await firstScript();
    const bridge = html.indexOf('<script defer src="/quillora-bridge.js"></script>');
    assert.ok(bridge > 0 && bridge < html.indexOf('<script type="module"'));
    assert.equal(/<script>/.test(html), false);
    const script = await httpRequest(serve.port, { path: "/quillora-bridge.js", headers });
    assert.match(script.headers["content-type"], /^text\/javascript/);
    assert.match(script.body.toString(), /defineProperty\(window, "quilloraHost"/);
  });

  test("go out gzip-compressed as stored when accepted, plain otherwise", async () => {
    const { script } = await firstScript();
    const packed = await httpRequest(serve.port, { path: script, headers: { ...headers, "accept-encoding": "gzip, deflate" } });
    const plain = await httpRequest(serve.port, { path: script, headers });
    const refused = await httpRequest(serve.port, { path: script, headers: { ...headers, "accept-encoding": "gzip;q=0, br" } });
    assert.equal(packed.headers["content-encoding"], "gzip");
    assert.equal(plain.headers["content-encoding"], undefined);
    assert.equal(refused.headers["content-encoding"], undefined);
    assert.match(plain.headers["content-type"], /^text\/javascript/);
    assert.ok(plain.body.length > 0);
    assert.deepEqual(gunzipSync(packed.body), plain.body);
    assert.deepEqual(refused.body, plain.body);
  });

  test("a missing file is 404", async () => {
    const answer = await httpRequest(serve.port, { path: "/assets/missing.js", headers });
    assert.equal(answer.status, 404);
  });
});

describe("the event stream", () => {
  test("opens at once as Server-Sent Events", async () => {
    const stream = await streamStart(serve.port, { path: "/api/events", headers }, "retry: 1000\n\n".length);
    assert.equal(stream.status, 200);
    assert.equal(stream.headers["content-type"], "text/event-stream");
    assert.equal(stream.text, "retry: 1000\n\n");
  });
});

describe("the command line", () => {
  async function freePort() {
    const probe = createServer();
    await new Promise((resolve) => probe.listen(0, "127.0.0.1", resolve));
    const { port } = probe.address();
    await new Promise((resolve) => probe.close(resolve));
    return port;
  }

  test("--port serves on that port, and SIGTERM ends the server cleanly", async () => {
    const port = await freePort();
    const pinned = await startQuilloraServe({ args: ["--port", String(port)] });
    assert.match(pinned.address, new RegExp(`^http://127\\.0\\.0\\.1:${port}/\\?token=[0-9a-f]{32}$`));
    assert.notEqual(pinned.token, serve.token, "every launch has its own token");
    assert.deepEqual(await pinned.stop(), { code: 0, signal: null });
  });

  test("a port in use or a bad option is a clear error", () => {
    const taken = spawnSync(quilloraBinary, ["serve", "--port", String(serve.port)], { encoding: "utf8", timeout: 10_000 });
    assert.equal(taken.status, 1);
    assert.match(taken.stderr, new RegExp(`cannot listen on 127\\.0\\.0\\.1:${serve.port}`));
    assert.equal(taken.stdout, "");
    for (const args of [["--port", "65536"], ["--port"], ["--verbose"]]) {
      const refused = spawnSync(quilloraBinary, ["serve", ...args], { encoding: "utf8", timeout: 10_000 });
      assert.equal(refused.status, 2, args.join(" "));
      assert.match(refused.stderr, /usage: quillora serve/);
    }
  });
});
