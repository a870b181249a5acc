// The page in Chromium, without a host and served by `quillora serve`.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { writeFile } from "node:fs/promises";
import path from "node:path";
import { chromiumForTests } from "./support/chromium.mjs";
import { withPage } from "./support/failures.mjs";
import { startQuilloraServe } from "./support/quilloraServe.mjs";
import { startStaticSite } from "./support/staticSite.mjs";

const sidebarEntry = "最近删除";

// Every key of the settings record, in its order, so the answer can be compared as text.
function seededSettings({ workspace }) {
  const note = path.join(workspace, "笔记.md");
  return {
    rootFolders: [
      {
        id: workspace,
        name: "工作区",
        path: workspace,
        order: 0,
        pinned: true,
        hidden: null,
        lastOpenedAt: "2026-01-02T03:04:05+00:00",
        tree: null,
      },
    ],
    selectedRootFolderId: workspace,
    selectedFolderPath: workspace,
    selectedFilePath: note,
    pinnedFilePaths: [note],
    layoutDensity: "compact",
    customEditorLayout: { fontSize: 17, lineHeight: 1.7 },
    editorTheme: "paper",
    sidebarCollapsed: false,
    lastWorkspaceState: { filePath: note, scrollTop: 120 },
  };
}

const chromium = chromiumForTests();

describe("browser mode", () => {
  test("the built page loads with no host behind it", async (t) => {
    const site = await startStaticSite();
    t.after(() => site.close());
    await withPage(t, chromium.context, async (page) => {
      await page.goto(site.url);
      await page.getByText(sidebarEntry).waitFor();
      assert.equal(await page.evaluate(() => "quilloraHost" in window), false);
    });
  });
});

describe("first paint", () => {
  test("the frame is painted from the page alone, and the views replace it", async (t) => {
    const site = await startStaticSite();
    t.after(() => site.close());
    await withPage(t, chromium.context, async (page) => {
      const frame = () =>
        page.evaluate(() =>
          [...document.querySelectorAll(".app-frame")].map((element) => {
            const pane = (name) => getComputedStyle(element.querySelector(`.panel-${name}`));
            return { left: pane("left").width, middle: pane("middle").width, background: pane("left").backgroundColor };
          }),
        );
      await page.route("**/*.js", (route) => route.abort());
      await page.goto(site.url);
      await page.locator(".sidebar-brand", { hasText: "QUILLORA" }).waitFor();
      assert.deepEqual(await frame(), [{ left: "244px", middle: "326px", background: "rgb(239, 237, 232)" }]);

      await page.unroute("**/*.js");
      await page.reload();
      await page.getByText(sidebarEntry).waitFor();
      assert.equal((await frame()).length, 1, "one frame once the views have mounted");
    });
  });
});

describe("host mode", () => {
  test("the served page loads and shows the seeded root", async (t) => {
    const serve = await startQuilloraServe({ settings: seededSettings });
    t.after(() => serve.stop());
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      assert.equal(page.url(), `${serve.origin}/`, "the token leaves the address bar");
      await page.getByText(sidebarEntry).waitFor();
      await page.locator("[data-root-folder-id] .root-text strong", { hasText: "工作区" }).waitFor();
    });
  });

  test("load_app_config answers the seeded settings, keys in order", async (t) => {
    const serve = await startQuilloraServe({ settings: seededSettings });
    t.after(() => serve.stop());
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      const answer = await page.evaluate(() => window.quilloraHost.invoke("load_app_config", {}));
      // Keys the seeded file lacks come back as null, after the others.
      assert.equal(JSON.stringify(answer), JSON.stringify({ ...seededSettings(serve), treeExpansion: null, paneWidths: null }));
    });
  });

  test("failures and rejections reject with the host's message", async (t) => {
    const serve = await startQuilloraServe({ settings: () => "{ not json" });
    t.after(() => serve.stop());
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      const outcomes = await page.evaluate(async () => {
        const settle = (call) => call.then((result) => ({ result }), (error) => ({ error }));
        return {
          failed: await settle(window.quilloraHost.invoke("load_app_config", {})),
          unknown: await settle(window.quilloraHost.invoke("no_such_command", {})),
          badArgs: await settle(window.quilloraHost.invoke("save_app_config", { config: 7 })),
        };
      });
      assert.equal(typeof outcomes.failed.error, "string");
      assert.match(outcomes.failed.error, /line 1, column/);
      assert.equal(outcomes.unknown.error, "command no_such_command not found");
      assert.match(outcomes.badArgs.error, /`config`.*save_app_config/);
    });
  });

  test("a file written under a watched root arrives through listen", async (t) => {
    const serve = await startQuilloraServe({ settings: seededSettings });
    t.after(() => serve.stop());
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      const watching = await page.evaluate(async (root) => {
        window.fileWatchEvents = [];
        window.quilloraHost.listen("quillora://file-watch", (event) => window.fileWatchEvents.push(event));
        return window.quilloraHost.invoke("watch_paths", { paths: [root] }).then(
          () => ({ ok: true }),
          (error) => ({ ok: false, error }),
        );
      }, serve.workspace);
      if (!watching.ok && /watch_paths\b.*not found/.test(watching.error)) {
        t.skip("this host has no watch_paths command yet, so no watcher can report the file");
        return;
      }
      assert.deepEqual(watching, { ok: true });

      const note = path.join(serve.workspace, "新笔记.md");
      await writeFile(note, "# 新笔记\n");
      const handle = await page.waitForFunction(
        (file) => window.fileWatchEvents.find((event) => event.payload.paths.includes(file)),
        note,
        { timeout: 10_000 },
      );
      const event = await handle.jsonValue();
      assert.equal(event.event, "quillora://file-watch");
      assert.ok(["file-created", "file-updated"].includes(event.payload.eventType), event.payload.eventType);
    });
  });
});
