// One user's way through the whole product on a fresh temp workspace, in Chromium against
// `quillora serve`: roots, a note written and autosaved, renamed, pinned and found, a clean-up,
// Recently Deleted and the system Trash, and a reload that finds everything where it was left.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFile, readdir } from "node:fs/promises";
import { exists } from "./support/fileExists.mjs";
import path from "node:path";
import { chromiumForTests } from "./support/chromium.mjs";
import { badge, card, eventually, readyEditor } from "./support/editorSupport.mjs";
import { withPage } from "./support/failures.mjs";
import { startQuilloraServe } from "./support/quilloraServe.mjs";
import { writeNotes } from "./support/workspaceSeed.mjs";

const chromium = chromiumForTests();

const toast = (page, text) => page.locator("#toast-root .toast", { hasText: text }).waitFor();
const rootRow = (page, rootPath) => page.locator(`[data-root-folder-id="${rootPath}"] .root-row`);

async function cardMenu(page, title, item) {
  await card(page, title).click({ button: "right" });
  await page.getByRole("menuitem", { name: item }).click();
}

// The folder picker is a person's choice: the test answers it with the next folder, in the
// record the host makes for a chosen folder. Every other command reaches the real host.
async function pickFoldersInTurn(page, folders) {
  const queue = [...folders];
  await page.route("**/api/invoke", async (route) => {
    const { command } = JSON.parse(route.request().postData() ?? "{}");
    if (command !== "select_root_folder") return route.continue();
    const folder = queue.shift();
    const record = { id: folder, name: path.basename(folder), path: folder, order: 0, pinned: null, hidden: null, lastOpenedAt: new Date().toISOString(), tree: null };
    await route.fulfill({ status: 200, contentType: "application/json", body: JSON.stringify(record) });
  });
}

test("a journey across the whole product ends where the user left it", async (t) => {
  const serve = await startQuilloraServe({ settings: () => ({ rootFolders: [] }) });
  t.after(() => serve.stop());
  const alpha = path.join(serve.workspace, "Alpha");
  const beta = path.join(serve.workspace, "Beta");
  await writeNotes(serve.workspace, {
    "Alpha/messy.md": "#标题\n\n\n\n正文一行\n",
    "Alpha/keep.md": "# Keep\n\n留着\n",
    "Beta/start.md": "# Start\n",
  });

  await withPage(t, chromium.context, async (page) => {
    await pickFoldersInTurn(page, [alpha, beta]);
    await page.goto(serve.address);
    await page.getByRole("button", { name: "导入文件夹" }).click();
    await card(page, "keep").waitFor();
    await page.getByRole("button", { name: "导入文件夹" }).click();
    await card(page, "Start").waitFor();

    // A new note, written and autosaved, renamed and pinned.
    await page.getByRole("button", { name: "新建文档" }).click();
    await toast(page, "已新建 Markdown 笔记");
    await page.locator(".paper.is-editing .milkdown-host:not(.is-readonly) .ProseMirror").click();
    await page.keyboard.type("旅程 journey 文字");
    await badge(page).filter({ hasText: "已保存" }).waitFor({ timeout: 10_000 });
    const [created] = (await readdir(beta)).filter((name) => name !== "start.md");
    assert.equal(await readFile(path.join(beta, created), "utf8"), "旅程 journey 文字\n");
    await cardMenu(page, path.basename(created, ".md"), "重命名");
    const field = page.getByRole("dialog", { name: "重命名文件" }).getByRole("textbox");
    await field.fill("旅程笔记");
    await field.press("Enter");
    await toast(page, "已重命名文件");
    const note = path.join(beta, "旅程笔记.md");
    await eventually(() => exists(note), "the renamed note");
    await cardMenu(page, "旅程笔记", "置顶文件");
    await toast(page, "已置顶文件");

    // Found from the search field and marked in the editor.
    await page.getByRole("button", { name: "全部文件", exact: true }).click();
    await page.getByRole("searchbox").fill("journey");
    await card(page, "旅程笔记").click();
    await readyEditor(page);
    await eventually(() => page.evaluate(() => CSS.highlights.get("quillora-search")?.size === 1), "the hit marked");
    await page.getByRole("searchbox").fill("");

    // A messy note cleaned up, with its original backed up.
    await rootRow(page, alpha).click();
    await card(page, "messy").click();
    await readyEditor(page);
    await page.getByRole("button", { name: "整理当前 Markdown" }).click();
    await page.getByRole("button", { name: "应用整理" }).click();
    await toast(page, "已整理 Markdown，原文件已备份");
    assert.notEqual(await readFile(path.join(alpha, "messy.md"), "utf8"), "#标题\n\n\n\n正文一行\n");
    assert.equal((await readdir(path.join(alpha, ".quillora-backup"))).length, 1);

    // Deleted, restored, deleted again and handed to the system Trash.
    const keep = path.join(alpha, "keep.md");
    await cardMenu(page, "keep", "移到最近删除");
    await toast(page, "已移到最近删除");
    await eventually(async () => !(await exists(keep)), "keep.md leaving its folder");
    await page.locator(".recently-deleted-entry").click();
    await page.locator(".deleted-card", { hasText: "keep.md" }).getByRole("button", { name: "恢复" }).click();
    await toast(page, "已恢复到原资料夹");
    await eventually(() => exists(keep), "keep.md restored");
    await rootRow(page, alpha).click();
    await cardMenu(page, "keep", "移到最近删除");
    await toast(page, "已移到最近删除");
    await page.locator(".recently-deleted-entry").click();
    await page.locator(".deleted-card", { hasText: "keep.md" }).getByRole("button", { name: "永久删除" }).click();
    await toast(page, "已移到系统废纸篓");
    const trashed = path.join(serve.dataHome, "Trash", "files");
    const inTrash = async () => (await readdir(trashed).catch(() => [])).filter((name) => name.endsWith("keep.md"));
    await eventually(async () => (await inTrash()).length === 1, "keep.md in the system Trash");
    assert.equal(await readFile(path.join(trashed, (await inTrash())[0]), "utf8"), "# Keep\n\n留着\n");

    // Back in the note, then a reload: the roots, the pin and the open note are as they were.
    await rootRow(page, beta).click();
    await card(page, "旅程笔记").click();
    await readyEditor(page);
    // The last position is saved on a 700 ms timer; the user reloads after it.
    await page.waitForTimeout(1500);
    await page.reload();
    await card(page, "旅程笔记").locator(".file-card-pin").waitFor();
    await card(page, "旅程笔记").locator("xpath=self::*[contains(@class,'is-active')]").waitFor();
    assert.deepEqual(await page.locator(".root-group .root-text strong").allTextContents(), ["Alpha", "Beta"]);
    await (await readyEditor(page)).filter({ hasText: "旅程 journey 文字" }).waitFor();
    await rootRow(page, alpha).click();
    assert.deepEqual((await page.locator(".file-card .file-card-name").allTextContents()).sort(), ["messy"]);
  });
});
