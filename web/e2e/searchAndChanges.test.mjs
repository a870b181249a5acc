// Workspace search and other programs' changes, in Chromium against `quillora serve` with
// the real watcher on a temp workspace.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { appendFile, mkdir, rm, writeFile } from "node:fs/promises";
import path from "node:path";
import { launchChromium } from "./support/chromium.mjs";
import { withPage } from "./support/failures.mjs";
import { recordInvokes } from "./support/invokeLog.mjs";
import { startQuilloraServe } from "./support/quilloraServe.mjs";
import { seededRoots, writeNotes } from "./support/workspaceSeed.mjs";

let chromium;
before(async () => {
  chromium = await launchChromium();
});
after(async () => {
  await chromium?.close();
});

const card = (page, title) => page.locator(".file-card", { has: page.locator(".file-card-name", { hasText: title }) });
const cardNames = (page) => page.locator(".file-card .file-card-name").allTextContents();
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function eventually(check, what, timeoutMs = 10_000) {
  const start = Date.now();
  for (;;) {
    if (await check()) return;
    if (Date.now() - start > timeoutMs) assert.fail(`timed out waiting for ${what}`);
    await pause(50);
  }
}

// Waits until no command of `command` has been sent for `quietMs`, and answers how many were.
async function settledCount(log, command, quietMs = 1500) {
  for (;;) {
    const before = log.count(command);
    await pause(quietMs);
    if (log.count(command) === before) return before;
  }
}

async function hostWindow(t, rootNames, notes) {
  const serve = await startQuilloraServe({ settings: seededRoots(rootNames) });
  t.after(() => serve.stop());
  await writeNotes(serve.workspace, notes);
  return serve;
}

describe("workspace search", () => {
  test("typing quickly sends one search after the last key; a hit whose file left the tree is not listed", async (t) => {
    const serve = await hostWindow(t, ["Notes"], {
      "Notes/plan.md": "# Plan\n\n本周任务：写完\n",
      "Notes/deep/later.md": "# Later\n\n下周的任务\n",
      "Notes/other.md": "# Other\n\nnothing here\n",
      "Notes/picture.py": "# 任务\n",
    });
    await withPage(t, chromium.context, async (page) => {
      const log = recordInvokes(page);
      await page.goto(serve.address);
      await card(page, "plan").waitFor();
      const field = page.getByRole("searchbox");
      await field.click();
      await field.pressSequentially("任务", { delay: 60 });
      await card(page, "later").waitFor();
      assert.equal(await settledCount(log, "search_workspace", 800), 1);
      const search = log.sent.find((call) => call.command === "search_workspace");
      assert.equal(search.args.query, "任务");
      assert.deepEqual(search.args.filePaths.map((file) => path.relative(serve.workspace, file)).sort(), [
        "Notes/deep/later.md",
        "Notes/other.md",
        "Notes/plan.md",
      ]);
      assert.deepEqual((await cardNames(page)).sort(), ["later", "plan"]);
      assert.equal(await card(page, "plan").locator(".file-card-summary").textContent(), "本周任务：写完");

      await rm(path.join(serve.workspace, "Notes/deep/later.md"));
      await eventually(async () => (await cardNames(page)).join() === "plan", "the removed file's hit to go");
    });
  });
});

describe("other programs' changes", () => {
  test("a burst of 100 new files causes one rescan after it settles, and they are listed", async (t) => {
    const serve = await hostWindow(t, ["Notes"], { "Notes/a.md": "# A\n" });
    const notes = path.join(serve.workspace, "Notes");
    await withPage(t, chromium.context, async (page) => {
      const log = recordInvokes(page);
      await page.goto(serve.address);
      await card(page, "A").waitFor();
      await settledCount(log, "read_directory_tree");
      log.clear();
      for (let file = 0; file < 100; file += 1) await writeFile(path.join(notes, `new-${file}.md`), `# New ${file}\n`);
      await eventually(async () => (await page.locator(".file-list-count").textContent()) === "101", "the new files listed");
      assert.equal(await settledCount(log, "read_directory_tree"), 1);
      assert.equal(await settledCount(log, "list_recently_deleted", 0), 1);
    });
  });

  test("another program appending to the open file re-reads the tree once", async (t) => {
    const serve = await hostWindow(t, ["Notes"], { "Notes/a.md": "# A\n\nfirst\n" });
    await withPage(t, chromium.context, async (page) => {
      const log = recordInvokes(page);
      await page.goto(serve.address);
      await card(page, "A").locator("xpath=self::*[contains(@class,'is-active')]").waitFor();
      await settledCount(log, "read_directory_tree");
      log.clear();
      await appendFile(path.join(serve.workspace, "Notes/a.md"), "\nappended by another program\n");
      assert.equal(await settledCount(log, "read_directory_tree"), 1);
    });
  });

  test("deleting the open file outside the app opens the folder's first editable file", async (t) => {
    const serve = await hostWindow(t, ["Notes"], { "Notes/a.md": "# A\n", "Notes/b.md": "# B\n", "Notes/c.py": "print(1)\n" });
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      await card(page, "b").click();
      await card(page, "b").locator("xpath=self::*[contains(@class,'is-active')]").waitFor();
      await rm(path.join(serve.workspace, "Notes/b.md"));
      await card(page, "a").locator("xpath=self::*[contains(@class,'is-active')]").waitFor({ timeout: 10_000 });
      assert.deepEqual((await cardNames(page)).sort(), ["a", "c.py"]);
    });
  });
});
