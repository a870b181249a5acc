// The editor in the engine users run (WebKitGTK), the real window driven over WebDriver: the
// page's policy lets the app run, the editor shows a note, and text typed right before the
// window closes is on disk. Input arrives as DOM events, as the GTK 4 port simulates none.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { eventually } from "./support/editorSupport.mjs";
import { showcaseNote } from "./support/showcaseNote.mjs";
import { startDesktopWindow, webDriverAvailable } from "./support/webDriver.mjs";
import { seededRoots } from "./support/workspaceSeed.mjs";

const screenshots = fileURLToPath(new URL("./screenshots/", import.meta.url));

async function waitFor(window, script, what, timeoutMs = 20_000) {
  await eventually(() => window.execute(script), what, timeoutMs);
}

const openCard = (window, title) =>
  window.execute(`[...document.querySelectorAll('.file-card')].find((card) => card.querySelector('.file-card-name')?.textContent === ${JSON.stringify(title)})?.click()`);

// Enters editing with a press on the paper, puts the caret after `text` and types `typed`.
const typeAfter = (window, text, typed) =>
  window.execute(`
    const paper = document.querySelector('.paper');
    paper.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true }));
    const editor = document.querySelector('.milkdown-host .ProseMirror');
    editor.focus();
    const walker = document.createTreeWalker(editor, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const at = node.data.indexOf(${JSON.stringify(text)});
      if (at < 0) continue;
      window.getSelection().collapse(node, at + ${text.length});
      break;
    }
    document.execCommand('insertText', false, ${JSON.stringify(typed)});
  `);

test("the desktop window edits a note and saves it as it closes", { skip: !webDriverAvailable() && "WebKitWebDriver is not installed" }, async (t) => {
  const window = await startDesktopWindow({
    settings: seededRoots(["Notes"]),
    notes: { "Notes/showcase.md": showcaseNote, "Notes/quick.md": "开头\n" },
  });
  let closed = false;
  t.after(() => (closed ? undefined : window.stop()));
  const quick = path.join(window.workspace, "Notes", "quick.md");

  await waitFor(window, "return document.querySelectorAll('.file-card').length === 2", "the cards");
  await openCard(window, "showcase");
  await waitFor(window, "return document.querySelector('.markdown-editor-frame:not(.is-preparing) .ProseMirror') !== null", "the editor");
  await window.screenshot(path.join(screenshots, "desktop-editor-readonly.png"));
  await typeAfter(window, "引用的一段话", "（编辑中）");
  await waitFor(window, "return document.querySelector('.paper.is-editing') !== null", "editing");
  await window.screenshot(path.join(screenshots, "desktop-editor-editing.png"));

  await openCard(window, "quick");
  await waitFor(window, "return /开头/.test(document.querySelector('.markdown-editor-frame:not(.is-preparing) .ProseMirror')?.textContent ?? '')", "the quick note");
  await typeAfter(window, "开头", "追加");
  await window.close();
  closed = true;
  await eventually(async () => (await readFile(quick, "utf8")) === "开头追加\n", "the typed text on disk", 10_000);
  await window.stop();
});
