// The sidebar's folder tree and folder creation end to end in Chromium against `quillora serve`
// on a temp workspace.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { readdir } from "node:fs/promises";
import path from "node:path";
import { chromiumForTests } from "./support/chromium.mjs";
import { eventually, servedWorkspace, toast } from "./support/editorSupport.mjs";
import { withPage } from "./support/failures.mjs";

const chromium = chromiumForTests();

const notesIn = (folder, count) =>
  Object.fromEntries(Array.from({ length: count }, (_, index) => [`${folder}/n${String(index).padStart(2, "0")}.md`, "n\n"]));

describe("the folder tree", () => {
  test("a root's rows show again when a root above it collapses", async (t) => {
    const serve = await servedWorkspace(t, { ...notesIn("A", 60), ...notesIn("B", 15) }, ["A", "B"]);
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      await page.getByRole("button", { name: "展开 A" }).click();
      await page.getByRole("button", { name: "展开 B" }).click();
      await page.getByRole("button", { name: "收起 A" }).click();
      const rowsOfB = page.locator(`[data-root-folder-id="${path.join(serve.workspace, "B")}"] .tree-row`);
      await eventually(async () => (await rowsOfB.count()) === 15, "the 15 rows of B");
      await rowsOfB.last().waitFor({ state: "visible" });
    });
  });

  test("新建文件夹 takes the default name for an empty or cancelled answer and shows the host's refusal", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/a.md": "a\n" });
    const notes = path.join(serve.workspace, "Notes");
    const cases = [
      { answer: "", toast: "已在“Notes”下新建文件夹", folders: ["新建文件夹"] },
      { answer: null, toast: "同名文件夹已存在", folders: ["新建文件夹"] },
      { answer: "x/y", toast: "新名称不能包含路径分隔符", folders: ["新建文件夹"] },
      { answer: " 计划 ", toast: "已在“Notes”下新建文件夹", folders: ["新建文件夹", "计划"] },
    ];
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      for (const c of cases) {
        page.once("dialog", (dialog) => (c.answer === null ? dialog.dismiss() : dialog.accept(c.answer)));
        await page.locator("[data-root-folder-id] .root-row").click({ button: "right" });
        await page.getByRole("menuitem", { name: "新建文件夹", exact: true }).click();
        await toast(page).filter({ hasText: c.toast }).waitFor();
        const folders = (await readdir(notes, { withFileTypes: true })).filter((entry) => entry.isDirectory()).map((entry) => entry.name);
        assert.deepEqual(folders.sort(), [...c.folders].sort(), JSON.stringify(c.answer));
      }
    });
  });
});
