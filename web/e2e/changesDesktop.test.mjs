// Search and other programs' changes in the engine users run: the real WebKitGTK window under
// Xvfb, driven over WebDriver with DOM events (the GTK 4 port simulates no input).
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { eventually } from "./support/editorSupport.mjs";
import { startDesktopWindow, webDriverAvailable } from "./support/webDriver.mjs";
import { seededRoots } from "./support/workspaceSeed.mjs";

async function waitFor(window, script, what, timeoutMs = 20_000) {
  await eventually(() => window.execute(script), what, timeoutMs);
}

const editorText = "return document.querySelector('.markdown-editor-frame:not(.is-preparing) .ProseMirror')?.textContent ?? ''";

test("the desktop window finds, autosaves, and follows another program's write", { skip: !webDriverAvailable() && "WebKitWebDriver is not installed" }, async (t) => {
  const window = await startDesktopWindow({
    settings: seededRoots(["Notes"]),
    notes: { "Notes/note.md": "# Note\n\n开头 目标\n", "Notes/other.md": "# Other\n\n别的\n" },
  });
  t.after(() => window.stop());
  const note = path.join(window.workspace, "Notes", "note.md");

  await waitFor(window, "return document.querySelectorAll('.file-card').length === 2", "the seeded root's cards");
  assert.equal(await window.execute("return typeof CSS.highlights?.set === 'function' && typeof Highlight === 'function'"), true);

  // The search field, typed into as React hears it.
  await window.execute(`
    const field = document.querySelector('.file-list-tools input');
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, '目标');
    field.dispatchEvent(new Event('input', { bubbles: true }));
  `);
  await waitFor(window, "return document.querySelectorAll('.file-card').length === 1", "one hit");
  await window.execute("document.querySelector('.file-card').click()");
  await waitFor(window, "return CSS.highlights.get('quillora-search')?.size === 1", "the hit marked");

  await window.execute(`
    document.querySelector('.paper').dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true }));
    const editor = document.querySelector('.milkdown-host .ProseMirror');
    editor.focus();
    const walker = document.createTreeWalker(editor, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const at = node.data.indexOf('开头');
      if (at >= 0) { window.getSelection().collapse(node, at + 2); break; }
    }
    document.execCommand('insertText', false, '（改）');
  `);
  await eventually(async () => (await readFile(note, "utf8")) === "# Note\n\n开头（改） 目标\n", "the autosave on disk", 15_000);
  await waitFor(window, "return document.querySelector('.save-status')?.textContent === '已保存'", "the saved badge");

  await new Promise((resolve) => setTimeout(resolve, 300));
  await writeFile(note, "# Note\n\n开头（改） 目标\n\n来自另一个程序\n");
  await waitFor(window, "return document.querySelector('.save-status')?.textContent === '文件已在外部更改'", "the changed badge");
  await waitFor(window, `${editorText.replace("return ", "return (")}).includes('来自另一个程序')`, "the new text in the editor");
});
