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

// Where two long texts first differ, rather than both whole.
function assertSameLongText(actual, expected) {
  if (actual === expected) return;
  let at = 0;
  while (actual[at] === expected[at]) at += 1;
  const around = (text) => JSON.stringify(text.slice(Math.max(0, at - 60), at + 60));
  assert.fail(`the texts differ from character ${at}: ${around(actual)} where ${around(expected)} was expected`);
}

describe("a large paste", () => {
  const head = "# 标题\n\n前面的一段，**原样**保留。\n";
  const tail = "\n后面的一段 *也不变*。\n\n- 列表项\n";
  const lines = Array.from({ length: 20_000 }, (_, index) => `${index + 1} 粘贴的一行 *不是强调*`);
  const block = `\n\`\`\`\n${lines.join("\n")}\n\`\`\`\n`;
  // Keys after the paste go after the block, never into it.
  for (const { where, key, saved } of [
    { where: "at the end of a paragraph", key: "End", saved: `${head}${block}\n接着写\n${tail}` },
    { where: "inside a paragraph", key: null, saved: `# 标题\n\n前面的一段\n${block}\n接着写，**原样**保留。\n${tail}` },
  ]) {
    test(`20,000 lines pasted ${where} are saved in order, each once; the rest of the note is untouched and keys typed next follow the block`, async (t) => {
      const serve = await servedWorkspace(t, { "Notes/note.md": head + tail, "Notes/other.md": "# 另一篇\n" });
      const note = path.join(serve.workspace, "Notes", "note.md");
      await withPage(t, chromium.context, async (page) => {
        await openNote(page, serve, "note");
        await clickAfterCharacter(page, "前面的一段", 4);
        if (key) await page.keyboard.press(key);
        await pasteText(page, lines.join("\n"));
        await toast(page).filter({ hasText: "粘贴的内容较大，已作为纯文本块插入" }).waitFor();
        await page.keyboard.type("接着写");
        await card(page, "other").click();
        await eventually(async () => (await readFile(note, "utf8")).includes("接着写"), "the paste on disk", 15_000);
        assertSameLongText(await readFile(note, "utf8"), saved);
      });
    });
  }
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
