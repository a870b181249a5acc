// The three panes in Chromium: the sample workspace without a host, and the real host through
// `quillora serve` on a temp workspace.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFile, readdir } from "node:fs/promises";
import { exists } from "./support/fileExists.mjs";
import path from "node:path";
import { chromiumForTests } from "./support/chromium.mjs";
import { servedWorkspace } from "./support/editorSupport.mjs";
import { withPage } from "./support/failures.mjs";
import { startStaticSite } from "./support/staticSite.mjs";

const chromium = chromiumForTests();


async function eventually(check, what, timeoutMs = 5000) {
  const start = Date.now();
  for (;;) {
    if (await check()) return;
    if (Date.now() - start > timeoutMs) assert.fail(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const exactly = (text) => new RegExp(`^${text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}$`);
const card = (page, title) =>
  page.locator(".file-card", { has: page.locator(".file-card-name", { hasText: exactly(title) }) });
const toast = (page) => page.locator("#toast-root .toast");

async function cardMenu(page, title, item) {
  await card(page, title).first().click({ button: "right" });
  await page.getByRole("menuitem", { name: item }).click();
}

describe("browser mode", () => {
  test("shows the sample workspace in three panes", async (t) => {
    const site = await startStaticSite();
    t.after(() => site.close());
    await withPage(t, chromium.context, async (page) => {
      await page.goto(site.url);
      await page.locator(".app-frame.density-comfortable").waitFor();
      await page.locator("[data-root-folder-id='root-notes'] .root-text strong", { hasText: "Quillora Notes" }).waitFor();
      await page.locator("[data-root-folder-id='root-work'] .root-text strong", { hasText: "工作手记" }).waitFor();
      await page.locator(".tree-row", { hasText: "欢迎使用 Quillora.md" }).waitFor();
      assert.equal(await page.locator(".tree-row", { hasText: "archive.zip" }).count(), 0);
      // The first root is selected: its only direct file is listed, and opened.
      await page.locator(".file-list-title", { hasText: "Quillora Notes" }).waitFor();
      await card(page, "README").locator("xpath=self::*[contains(@class,'is-active')]").waitFor();
      await page.locator(".editor-document h1", { hasText: "Quillora Notes" }).first().waitFor();
      // The tab names the open note, as the window's title does.
      assert.equal(await page.title(), "README — Quillora");

      await page.getByRole("button", { name: "全部文件", exact: true }).click();
      await page.locator(".file-list-title", { hasText: "全部文件" }).waitFor();
      assert.equal(await page.locator(".file-list-count").textContent(), "12");

      await page.locator(".recently-deleted-entry").click();
      await page.locator(".deleted-card", { hasText: "旧草稿.md" }).waitFor();
      await page.getByRole("button", { name: "恢复" }).click();
      await toast(page).filter({ hasText: "已恢复到原资料夹（Mock）" }).waitFor();
      await page.locator(".deleted-list .list-empty", { hasText: "最近删除为空" }).waitFor();
    });
  });
});

describe("host mode", () => {
  test("creates, renames, duplicates and pins notes on disk", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/alpha.md": "# Alpha\n\nfirst line\n" }, ["Notes"]);
    const notes = path.join(serve.workspace, "Notes");
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      await card(page, "alpha").waitFor();

      await cardMenu(page, "alpha", "重命名");
      const field = page.getByRole("dialog", { name: "重命名文件" }).getByRole("textbox");
      const selected = () => field.evaluate((input) => input.value.slice(input.selectionStart, input.selectionEnd));
      await eventually(async () => (await selected()) === "alpha", "the name before its extension selected");
      await field.fill("beta/x");
      await field.press("Enter");
      await page.getByText("名称不能包含路径分隔符").waitFor();
      await field.fill("beta");
      await field.press("Enter");
      await toast(page).filter({ hasText: "已重命名文件" }).waitFor();
      await eventually(() => exists(path.join(notes, "beta.md")), "beta.md on disk");
      assert.equal(await exists(path.join(notes, "alpha.md")), false);

      await cardMenu(page, "beta", "复制文件");
      await toast(page).filter({ hasText: "已在同一文件夹复制文件" }).waitFor();
      await eventually(async () => (await readdir(notes)).length === 2, "the copy on disk");

      await cardMenu(page, "beta", "置顶文件");
      await toast(page).filter({ hasText: "已置顶文件" }).waitFor();
      // The settings are written behind the toast: the reload waits for them.
      const pinned = async () => JSON.parse(await readFile(serve.settingsFile, "utf8")).pinnedFilePaths;
      await eventually(async () => (await pinned())?.length === 1, "the pin in the settings");
      assert.deepEqual(await pinned(), [path.join(notes, "beta.md")]);
      await page.reload();
      await card(page, "beta").first().locator(".file-card-pin").waitFor();

      await page.locator("[data-root-folder-id] .root-row").click({ button: "right" });
      await page.getByRole("menuitem", { name: "新建文件", exact: true }).click();
      await toast(page).filter({ hasText: "已在“Notes”下新建文件" }).waitFor();
      await eventually(async () => (await readdir(notes)).length === 3, "the new note on disk");
      // A blank new note blocks the next one.
      await page.locator("[data-root-folder-id] .root-row").click({ button: "right" });
      const newFile = page.getByRole("menuitem", { name: "新建文件", exact: true });
      assert.equal(await newFile.isDisabled(), true);
      assert.equal(await newFile.getAttribute("title"), "请先输入内容，或切换后自动清理当前空文件");
    });
  });

  test("moves a note to Recently Deleted and restores it", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/gone.md": "# Gone\n\nbody\n", "Notes/kept.md": "kept\n" }, ["Notes"]);
    const gone = path.join(serve.workspace, "Notes", "gone.md");
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      await cardMenu(page, "gone", "移到最近删除");
      await toast(page).filter({ hasText: "已移到最近删除" }).waitFor();
      await eventually(async () => !(await exists(gone)), "the note leaving its folder");
      await page.locator(".recently-deleted-entry .sidebar-count", { hasText: "1" }).waitFor();

      await page.locator(".recently-deleted-entry").click();
      await page.locator(".file-list-caption", { hasText: "删除缓冲区" }).waitFor();
      await page.locator(".deleted-card", { hasText: "gone.md" }).getByRole("button", { name: "恢复" }).click();
      await toast(page).filter({ hasText: "已恢复到原资料夹" }).waitFor();
      await eventually(() => exists(gone), "the note back on disk");
      await page.locator(".deleted-list .list-empty").waitFor();
    });
  });

  test("a root dragged below another keeps its place in the settings", async (t) => {
    const serve = await servedWorkspace(t, { "First/a.md": "a", "Second/b.md": "b" }, ["First", "Second"]);
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      const first = page.locator(`[data-root-folder-id="${path.join(serve.workspace, "First")}"] .root-row`);
      const second = page.locator(`[data-root-folder-id="${path.join(serve.workspace, "Second")}"] .root-row`);
      await second.waitFor();
      const from = await first.boundingBox();
      const to = await second.boundingBox();
      await page.mouse.move(from.x + 60, from.y + from.height / 2);
      await page.mouse.down();
      await page.mouse.move(from.x + 60, from.y + from.height / 2 + 4);
      await page.mouse.move(to.x + 60, to.y + to.height * 0.8, { steps: 5 });
      await page.locator(".root-group.is-drop-after").waitFor();
      await page.mouse.up();
      await eventually(async () => {
        const settings = JSON.parse(await readFile(serve.settingsFile, "utf8"));
        const byOrder = [...settings.rootFolders].sort((a, b) => a.order - b.order);
        return byOrder.map((root) => path.basename(root.path)).join() === "Second,First";
      }, "the new order in the settings file");
      const names = await page.locator(".root-group .root-text strong").allTextContents();
      assert.deepEqual(names, ["Second", "First"]);
    });
  });
});

describe("frame", () => {
  test("the left divider stops at 360 px and a double click resets it; a toast replaces the last", async (t) => {
    const site = await startStaticSite();
    t.after(() => site.close());
    await withPage(t, chromium.context, async (page) => {
      await page.goto(site.url);
      const divider = page.locator(".panel-divider[data-pane='left']");
      const box = await divider.boundingBox();
      await page.mouse.move(box.x, box.y + 200);
      await page.mouse.down();
      await page.mouse.move(box.x + 500, box.y + 200, { steps: 4 });
      await page.mouse.up();
      const width = () => page.locator(".panel-left").evaluate((pane) => pane.getBoundingClientRect().width);
      assert.equal(await width(), 360);
      await divider.dblclick();
      await eventually(async () => (await width()) === 244, "the default width back");

      await page.evaluate(() => {
        window.dispatchEvent(new CustomEvent("quillora:toast", { detail: { message: "第一条" } }));
        window.dispatchEvent(new CustomEvent("quillora:toast", { detail: { message: "第二条" } }));
      });
      await toast(page).filter({ hasText: "第二条" }).waitFor();
      assert.equal(await toast(page).count(), 1);
      await toast(page).waitFor({ state: "detached", timeout: 4000 });
    });
  });
});
