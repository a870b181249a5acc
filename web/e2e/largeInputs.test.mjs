// Inputs too large for the editors' usual paths, end to end in Chromium against `quillora serve`:
// a paste of many lines is saved exactly, and a file that is one huge line opens read-only with a
// notice saying why.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { chromiumForTests } from "./support/chromium.mjs";
import { card, clickAfterCharacter, eventually, openNote, servedWorkspace, toast } from "./support/editorSupport.mjs";
import { withPage } from "./support/failures.mjs";

const chromium = chromiumForTests();

// Pastes `text` as the system clipboard would hand it to the page.
const pasteText = (page, text) =>
  page.evaluate((text) => {
    const clipboardData = new DataTransfer();
    clipboardData.setData("text/plain", text);
    document.activeElement.dispatchEvent(new ClipboardEvent("paste", { clipboardData, bubbles: true, cancelable: true }));
  }, text);

describe("a large paste", () => {
  test("20,000 lines pasted into a note are saved in order, each once, and the rest of the note is untouched", async (t) => {
    const head = "# 标题\n\n前面的一段，**原样**保留。\n";
    const tail = "\n后面的一段 *也不变*。\n\n- 列表项\n";
    const serve = await servedWorkspace(t, { "Notes/note.md": head + tail, "Notes/other.md": "# 另一篇\n" });
    const note = path.join(serve.workspace, "Notes", "note.md");
    const lines = Array.from({ length: 20_000 }, (_, index) => `${index + 1} 粘贴的一行 *不是强调*`);
    await withPage(t, chromium.context, async (page) => {
      await openNote(page, serve, "note");
      await clickAfterCharacter(page, "前面的一段", 4);
      await page.keyboard.press("End");
      await pasteText(page, lines.join("\n"));
      await toast(page).filter({ hasText: "粘贴的内容较大，已作为纯文本块插入" }).waitFor();
      await card(page, "other").click();
      await eventually(async () => (await readFile(note, "utf8")).length > head.length + tail.length, "the paste on disk", 15_000);
      const saved = await readFile(note, "utf8");
      assert.ok(saved.startsWith(head), `the lines before the paste: ${JSON.stringify(saved.slice(0, 200))}`);
      assert.ok(saved.endsWith(tail), "the lines after the paste");
      assert.equal(saved.slice(head.length, saved.length - tail.length), `\n\`\`\`\n${lines.join("\n")}\n\`\`\`\n`);
    });
  });
});

describe("a file that is one huge line", () => {
  const notice = "文件含有过长的一行，仅支持只读浏览";
  const hugeLine = "a long line of words, with no line break at all; ".repeat(210_000);

  for (const [name, title] of [
    ["long.md", "long"],
    ["long.txt", "long.txt"],
  ]) {
    test(`${name} of 10 MB opens read-only with a notice, and a click does not make it editable`, async (t) => {
      const serve = await servedWorkspace(t, { "Notes/a.md": "# 起点\n", [`Notes/${name}`]: hugeLine });
      await withPage(t, chromium.context, async (page) => {
        await openNote(page, serve, "a");
        await card(page, title).click();
        // The notice comes once the whole text is read and its line measured.
        await page.locator(".readonly-facts", { hasText: notice }).waitFor({ timeout: 30_000 });
        await page.locator(".readonly-chunk-viewer").click({ position: { x: 100, y: 80 } });
        await page.waitForTimeout(1000);
        assert.equal(await page.locator(".milkdown-host, .plain-text-editor").count(), 0, "no editor");
        assert.equal(await page.locator(".readonly-chunk-viewer.is-editable").count(), 0);
      });
    });
  }
});
