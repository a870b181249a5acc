// What a desktop user reaches for: keys for the lists and the common actions, the window title,
// undo of a move to Recently Deleted, the dark style, and a window that comes back as it was left.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFile, readdir } from "node:fs/promises";
import path from "node:path";
import { chromiumForTests } from "./support/chromium.mjs";
import { card, servedWorkspace, toast } from "./support/editorSupport.mjs";
import { exists } from "./support/fileExists.mjs";
import { withPage } from "./support/failures.mjs";
import { startQuilloraServe } from "./support/quilloraServe.mjs";
import { startStaticSite } from "./support/staticSite.mjs";
import { seededRoots, writeNotes } from "./support/workspaceSeed.mjs";

const chromium = chromiumForTests();

async function eventually(check, what, timeoutMs = 8000) {
  const start = Date.now();
  for (;;) {
    if (await check()) return;
    if (Date.now() - start > timeoutMs) assert.fail(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Card names top to bottom, as the list places them.
const cardOrder = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll(".file-card")]
      .sort((a, b) => parseFloat(a.style.top) - parseFloat(b.style.top))
      .map((node) => node.querySelector(".file-card-name").textContent),
  );

const focusedCardName = (page) =>
  page.evaluate(() => document.activeElement?.closest(".file-card")?.querySelector(".file-card-name")?.textContent ?? null);

describe("keyboard reach", () => {
  test("arrows move through the cards, Enter opens, F2 renames, Delete moves away with an undo", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/a.md": "# A\n", "Notes/b.md": "# B\n", "Notes/c.md": "# C\n" });
    const notes = path.join(serve.workspace, "Notes");
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      await eventually(async () => (await page.locator(".file-card").count()) === 3, "three cards");
      const [first, second, last] = await cardOrder(page);
      await card(page, first).focus();

      await page.keyboard.press("ArrowDown");
      assert.equal(await focusedCardName(page), second);
      await page.keyboard.press("End");
      assert.equal(await focusedCardName(page), last);
      await page.keyboard.press("Home");
      assert.equal(await focusedCardName(page), first);
      await page.keyboard.press("ArrowUp");
      assert.equal(await focusedCardName(page), first);

      await page.keyboard.press("End");
      await page.keyboard.press("Enter");
      await card(page, last).locator("xpath=self::*[contains(@class,'is-active')]").waitFor();
      await eventually(async () => (await page.title()) === `${last} — Quillora`, "the title naming the open note");

      await page.keyboard.press("F2");
      const dialog = page.getByRole("dialog", { name: "重命名文件" });
      await dialog.waitFor();
      await dialog.getByRole("textbox").press("Escape");

      await card(page, "b").focus();
      await page.keyboard.press("Delete");
      await toast(page).filter({ hasText: "已移到最近删除" }).waitFor();
      await eventually(async () => !(await exists(path.join(notes, "b.md"))), "b.md leaving its folder");
      await toast(page).getByRole("button", { name: "撤销" }).click();
      await toast(page).filter({ hasText: "已恢复到原资料夹" }).waitFor();
      await eventually(() => exists(path.join(notes, "b.md")), "b.md back in its folder");
      await card(page, "b").waitFor();
    });
  });

  test("Ctrl+Shift+F finds the search field and Ctrl+N writes a new note in the selected folder", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/a.md": "# A\n" });
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      await card(page, "a").waitFor();
      await page.keyboard.press("Control+Shift+F");
      assert.equal(await page.evaluate(() => document.activeElement?.id), "workspace-search-field");
      assert.match(await page.locator("#workspace-search-field").getAttribute("title"), /Ctrl\+Shift\+F/);

      await page.keyboard.press("Control+N");
      await toast(page).filter({ hasText: "已新建 Markdown 笔记" }).waitFor();
      await eventually(async () => (await page.locator(".file-card").count()) === 2, "the new note's card");
      await page.keyboard.type("新的一行");
      await page.locator(".milkdown-host .ProseMirror", { hasText: "新的一行" }).waitFor();
      await page.keyboard.press("Control+S");
      const newName = (await readdir(path.join(serve.workspace, "Notes"))).find((name) => name !== "a.md");
      // Well before the autosave's 2500 ms: the key saved it.
      await eventually(
        async () => (await readFile(path.join(serve.workspace, "Notes", newName), "utf8")).includes("新的一行"),
        "Ctrl+S writing the typed words at once",
        1500,
      );
    });
  });
});

describe("keyboard reach in the tree", () => {
  test("arrows move through the rows, F2 renames a file row and Delete moves it away", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/Inbox/idea.md": "# Idea\n", "Notes/top.md": "# Top\n" });
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      await card(page, "top").waitFor();
      await page.getByRole("button", { name: "展开 Notes" }).click();
      const focusedRow = () => page.evaluate(() => document.activeElement?.textContent?.trim() ?? null);
      await page.locator(".tree-row", { hasText: "Inbox" }).locator(".tree-row-main").focus();
      await page.keyboard.press("ArrowDown");
      assert.equal(await focusedRow(), "top.md");
      await page.keyboard.press("Home");
      assert.match(await focusedRow(), /^全部文件/);
      await page.keyboard.press("End");
      assert.match(await focusedRow(), /^最近删除/);

      await page.locator(".tree-row", { hasText: "top.md" }).locator(".tree-row-main").focus();
      await page.keyboard.press("F2");
      const dialog = page.getByRole("dialog", { name: "重命名文件" });
      await dialog.waitFor();
      await dialog.getByRole("textbox").press("Escape");
      await page.locator(".tree-row", { hasText: "top.md" }).locator(".tree-row-main").focus();
      await page.keyboard.press("Delete");
      await toast(page).filter({ hasText: "已将文件移到最近删除" }).waitFor();
      await eventually(async () => !(await exists(path.join(serve.workspace, "Notes", "top.md"))), "top.md leaving its folder");
    });
  });
});

describe("remembered layout", () => {
  test("the paper theme, open folders and pane widths are saved among the other settings and come back", async (t) => {
    const serve = await startQuilloraServe({
      settings: (folders) => ({ ...seededRoots(["Notes"])(folders), layoutDensity: "compact" }),
    });
    t.after(() => serve.stop());
    await writeNotes(serve.workspace, { "Notes/Inbox/idea.md": "# Idea\n", "Notes/top.md": "# Top\n" });
    const settings = async () => JSON.parse(await readFile(serve.settingsFile, "utf8"));
    const inbox = path.join(serve.workspace, "Notes", "Inbox");
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      await card(page, "top").waitFor();
      await page.getByRole("button", { name: "暖纸" }).click();
      await page.getByRole("button", { name: "展开 Notes" }).click();
      await page.locator(".tree-row", { hasText: "Inbox" }).locator(".tree-row-main").click();
      await page.locator(".panel-divider[data-pane='middle']").dblclick();
      await eventually(async () => {
        const saved = await settings();
        return saved.editorTheme === "paper-yellow" && saved.treeExpansion?.expandedIds?.includes(inbox) && saved.paneWidths?.middle === 326;
      }, "theme, expansion and widths in the settings file");
      const saved = await settings();
      assert.equal(saved.layoutDensity, "compact");
      assert.equal(saved.rootFolders.length, 1);

      await page.reload();
      await page.locator(".editor-pane.paper-yellow").waitFor();
      await page.locator(".tree-row", { hasText: "idea.md" }).waitFor();
    });
  });
});

describe("first run", () => {
  test("no folder yet offers a labelled button; a root with notes only in subfolders opens on the first", async (t) => {
    const empty = await startQuilloraServe({ settings: () => ({ rootFolders: [] }) });
    t.after(() => empty.stop());
    await withPage(t, chromium.context, async (page) => {
      await page.goto(empty.address);
      await page.getByRole("button", { name: "添加文件夹" }).waitFor();
    });

    const serve = await servedWorkspace(t, { "Notes/Deep/Deeper/y.md": "# Y\n" });
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      await card(page, "y").locator("xpath=self::*[contains(@class,'is-active')]").waitFor();
      await page.locator(".file-list-title", { hasText: "Deeper" }).waitFor();
      await page.locator(".tree-directory.is-active", { hasText: "Deeper" }).waitFor();
    });
  });
});

describe("the desktop's look", () => {
  test("the dark preference darkens the frame and each paper; file-manager texts name no other system", async (t) => {
    const site = await startStaticSite();
    t.after(() => site.close());
    await withPage(t, chromium.context, async (page) => {
      const colours = () =>
        page.evaluate(() => ({
          frame: getComputedStyle(document.querySelector(".app-frame")).backgroundColor,
          paper: getComputedStyle(document.querySelector(".editor-pane")).getPropertyValue("--paper-color").trim(),
        }));
      await page.emulateMedia({ colorScheme: "light" });
      await page.goto(site.url);
      await page.locator(".file-card.is-active").waitFor();
      const light = await colours();
      await page.emulateMedia({ colorScheme: "dark" });
      const dark = await colours();
      assert.notEqual(dark.frame, light.frame);
      assert.equal(dark.frame, "rgb(27, 26, 24)");
      await page.getByRole("button", { name: "暖纸" }).click();
      assert.equal((await colours()).paper, "#24211a");
      await page.emulateMedia({ colorScheme: "light" });
      assert.equal((await colours()).paper, "#fbf5df");

      await page.locator(".file-card.is-active").click({ button: "right" });
      await page.getByRole("menuitem", { name: "在文件管理器中打开" }).click();
      await toast(page).filter({ hasText: "已在文件管理器中显示" }).waitFor();
      assert.equal(await page.getByText(/访达/).count(), 0);
    });
  });
});
