// Workspace search and other programs' changes, in Chromium against `quillora serve` with
// the real watcher on a temp workspace.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { appendFile, readFile, readdir, rm, writeFile } from "node:fs/promises";
import path from "node:path";
import { chromiumForTests } from "./support/chromium.mjs";
import { badge, clickAfterCharacter, readyEditor, servedWorkspace } from "./support/editorSupport.mjs";
import { withPage } from "./support/failures.mjs";
import { recordInvokes } from "./support/invokeLog.mjs";

const chromium = chromiumForTests();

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

describe("workspace search", () => {
  test("typing quickly sends one search after the last key; a hit whose file left the tree is not listed", async (t) => {
    const serve = await servedWorkspace(t, {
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

// The named highlights the page registered: how many ranges each holds.
const paintedCounts = (page) =>
  page.evaluate(() => ({ all: CSS.highlights.get("quillora-search")?.size ?? 0, current: CSS.highlights.get("quillora-search-current")?.size ?? 0 }));

describe("finding in the open document", () => {
  test("opening a Markdown hit marks every occurrence and brings the first to 35 % of the view; Ctrl-F steps with wrap-around", async (t) => {
    const filler = Array.from({ length: 60 }, (_, line) => `第 ${line} 段填充文字。\n`).join("\n");
    const serve = await servedWorkspace(t, {
      "Notes/a.md": "# A\n\nfirst\n",
      "Notes/long.md": `# Long\n\n${filler}\n目标在这里\n\n${filler}\n又一个目标\n\n${filler}\n最后的目标\n`,
    });
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      await card(page, "A").waitFor();
      await page.getByRole("searchbox").fill("目标");
      await card(page, "Long").click();
      await readyEditor(page);
      await eventually(async () => (await paintedCounts(page)).all === 3, "three marks");
      assert.equal(await page.locator(".document-find-bar").count(), 0);
      const place = () =>
        page.evaluate(() => {
          const area = document.querySelector(".editor-document");
          const current = [...CSS.highlights.get("quillora-search-current")][0];
          return (current.getBoundingClientRect().top - area.getBoundingClientRect().top) / area.clientHeight;
        });
      await eventually(async () => Math.abs((await place()) - 0.35) < 0.03, "the first match at 35 % of the view");

      await page.keyboard.press("Control+f");
      const bar = page.locator(".document-find-bar");
      assert.equal(await bar.getByRole("textbox").inputValue(), "目标");
      await bar.locator(".document-find-count", { hasText: "1/3" }).waitFor();
      for (let press = 0; press < 3; press += 1) await bar.getByRole("textbox").press("Enter");
      await bar.locator(".document-find-count", { hasText: "1/3" }).waitFor();
      await bar.getByRole("textbox").press("Shift+Enter");
      await bar.locator(".document-find-count", { hasText: "3/3" }).waitFor();
      await bar.getByRole("button", { name: "完成" }).click();
      assert.deepEqual(await paintedCounts(page), { all: 0, current: 0 });
    });
  });
});

describe("other programs' changes", () => {
  test("a burst of 100 new files causes one rescan after it settles, and they are listed", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/a.md": "# A\n" }, ["Notes"]);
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

  test("another program appending to the open file flags it, the editor follows, the tree is read once", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/a.md": "# A\n\nfirst\n" }, ["Notes"]);
    await withPage(t, chromium.context, async (page) => {
      const log = recordInvokes(page);
      await page.goto(serve.address);
      const editor = await readyEditor(page);
      await settledCount(log, "read_directory_tree");
      log.clear();
      await appendFile(path.join(serve.workspace, "Notes/a.md"), "\nappended by another program\n");
      await badge(page).filter({ hasText: "文件已在外部更改" }).waitFor();
      await editor.filter({ hasText: "appended by another program" }).waitFor();
      assert.equal(await settledCount(log, "read_directory_tree"), 1);
    });
  });

  test("the app's own save causes no rescan; another program's write 300 ms after it is noticed", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/a.md": "# A\n\n甲乙丙\n" }, ["Notes"]);
    const note = path.join(serve.workspace, "Notes/a.md");
    await withPage(t, chromium.context, async (page) => {
      const log = recordInvokes(page);
      await page.goto(serve.address);
      await readyEditor(page);
      await settledCount(log, "read_directory_tree");
      log.clear();
      await clickAfterCharacter(page, "甲乙丙", 2);
      await page.keyboard.type("丁");
      await badge(page).filter({ hasText: "已保存" }).waitFor({ timeout: 8000 });
      assert.equal(await settledCount(log, "read_directory_tree"), 0);
      assert.equal(await readFile(note, "utf8"), "# A\n\n甲乙丙丁\n");

      await page.keyboard.type("戊");
      await badge(page).filter({ hasText: "已保存" }).waitFor({ timeout: 8000 });
      await pause(300);
      await writeFile(note, "# A\n\n甲乙丙丁戊\n\nsynced elsewhere\n");
      await badge(page).filter({ hasText: "文件已在外部更改" }).waitFor();
    });
  });

  test("unsaved edits survive another program's write, whose version is backed up before the next save", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/a.md": "# A\n\n甲乙丙\n" }, ["Notes"]);
    const notes = path.join(serve.workspace, "Notes");
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      await readyEditor(page);
      await clickAfterCharacter(page, "甲乙丙", 2);
      await page.keyboard.type("丁");
      // The edit is held as unsaved before the other program writes.
      await page.locator(".save-status.status-dirty").waitFor();
      await writeFile(path.join(notes, "a.md"), "# A\n\ntheirs\n");
      await badge(page).filter({ hasText: "文件已在外部更改" }).waitFor();
      await page.keyboard.type("戊");
      await badge(page).filter({ hasText: "已保存" }).waitFor({ timeout: 8000 });
      assert.equal(await readFile(path.join(notes, "a.md"), "utf8"), "# A\n\n甲乙丙丁戊\n");
      const backups = await readdir(path.join(notes, ".quillora-backup"));
      assert.equal(backups.length, 1);
      assert.equal(await readFile(path.join(notes, ".quillora-backup", backups[0]), "utf8"), "# A\n\ntheirs\n");
    });
  });

  test("deleting the open file outside the app opens the folder's first editable file", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/a.md": "# A\n", "Notes/b.md": "# B\n", "Notes/c.py": "print(1)\n" }, ["Notes"]);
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
