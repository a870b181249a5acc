// A card dragged onto a folder of the tree moves the file there, end to end in Chromium against
// `quillora serve` on a temp workspace.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFile, readdir } from "node:fs/promises";
import path from "node:path";
import { chromiumForTests } from "./support/chromium.mjs";
import { badge, card, clickAfterCharacter, eventually, openNote, toast } from "./support/editorSupport.mjs";
import { exists } from "./support/fileExists.mjs";
import { withPage } from "./support/failures.mjs";
import { startQuilloraServe } from "./support/quilloraServe.mjs";
import { seededRoots, writeNotes } from "./support/workspaceSeed.mjs";

const chromium = chromiumForTests();

const onDisk = (file) => readFile(file, "utf8").catch(() => null);
const folderRow = (page, name) => page.locator(".tree-row", { hasText: name });
const dropTargets = (page) => page.locator(".is-drop-target");

async function moveMouseOnto(page, target) {
  const box = await target.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2, { steps: 4 });
}

describe("moving a card onto a folder", () => {
  test("the open note goes with the words typed just before, its pin follows, and its own folder takes no drop", async (t) => {
    const serve = await startQuilloraServe({
      settings: (folders) => ({ ...seededRoots(["Notes", "Work"])(folders), pinnedFilePaths: [path.join(folders.workspace, "Notes", "note.md")] }),
    });
    t.after(() => serve.stop());
    const notes = path.join(serve.workspace, "Notes");
    await writeNotes(serve.workspace, { "Notes/note.md": "# 笔记\n\n开头的话\n", "Notes/Inbox/keep.md": "# 留下\n", "Work/w.md": "# W\n" });
    await withPage(t, chromium.context, async (page) => {
      await openNote(page, serve, "note");
      await page.getByRole("button", { name: "展开 Notes" }).click();
      await page.getByRole("button", { name: "展开 Work" }).click();
      await clickAfterCharacter(page, "开头的话", 3);
      await page.keyboard.type("拖动前");

      const rootRow = (name) => page.locator(`[data-root-folder-id="${path.join(serve.workspace, name)}"] .root-row`);
      await card(page, "note").hover();
      await page.mouse.down();
      // Its own folder, another root and Recently Deleted are no targets.
      for (const refusing of [rootRow("Notes"), rootRow("Work"), folderRow(page, "w.md"), page.locator(".recently-deleted-entry")]) {
        await moveMouseOnto(page, refusing);
        assert.equal(await dropTargets(page).count(), 0);
      }
      await moveMouseOnto(page, folderRow(page, "Inbox"));
      await folderRow(page, "Inbox").and(dropTargets(page)).waitFor();
      await page.mouse.up();

      await toast(page).filter({ hasText: "已移动到“Inbox”" }).waitFor();
      const moved = path.join(notes, "Inbox", "note.md");
      await eventually(async () => (await onDisk(moved))?.includes("开头的话拖动前"), "the typed words in the moved note");
      assert.equal(await exists(path.join(notes, "note.md")), false);
      assert.equal(await onDisk(path.join(notes, "Inbox", "keep.md")), "# 留下\n");
      await eventually(
        async () => JSON.parse(await readFile(serve.settingsFile, "utf8")).pinnedFilePaths?.includes(moved),
        "the pin following the note",
      );

      await card(page, "note").locator("xpath=self::*[contains(@class,'is-active')]").waitFor();
      await page.locator(".file-list-title", { hasText: "Inbox" }).waitFor();
      await page.locator(".milkdown-host .ProseMirror", { hasText: "开头的话拖动前" }).waitFor();
      await clickAfterCharacter(page, "开头的话拖动前", 6);
      await page.keyboard.type("之后");
      await eventually(async () => (await onDisk(moved))?.includes("开头的话拖动前之后"), "words typed after the move saved at the new place", 6000);
      // The watcher's report of the move is the app's own change: no other version to back up.
      assert.deepEqual(await readdir(path.join(notes, "Inbox")), ["keep.md", "note.md"].sort());
      assert.notEqual(await badge(page).textContent(), "文件已在外部更改");
    });
  });

  test("a name taken in the folder is refused with the host's message and both files stay", async (t) => {
    const serve = await startQuilloraServe({ settings: seededRoots(["Notes"]) });
    t.after(() => serve.stop());
    const notes = path.join(serve.workspace, "Notes");
    await writeNotes(serve.workspace, { "Notes/b.md": "# 外面\n", "Notes/Inbox/b.md": "# 里面\n" });
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      await card(page, "b").waitFor();
      await page.getByRole("button", { name: "展开 Notes" }).click();
      await card(page, "b").dragTo(folderRow(page, "Inbox"));
      await toast(page).filter({ hasText: "目标文件夹中已有同名项目" }).waitFor();
      assert.equal(await onDisk(path.join(notes, "b.md")), "# 外面\n");
      assert.equal(await onDisk(path.join(notes, "Inbox", "b.md")), "# 里面\n");
      await card(page, "b").waitFor();
    });
  });
});
