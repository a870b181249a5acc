// Helpers for the editor flows in host mode: a served temp workspace, the page's commands, waits.
import assert from "node:assert/strict";
import { startQuilloraServe } from "./quilloraServe.mjs";
import { seededRoots, writeNotes } from "./workspaceSeed.mjs";

export async function eventually(check, what, timeoutMs = 8000) {
  const start = Date.now();
  for (;;) {
    if (await check()) return;
    if (Date.now() - start > timeoutMs) assert.fail(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// `quillora serve` on a temp workspace with `rootNames` as its roots, holding `notes`; stopped
// when the test ends.
export async function servedWorkspace(t, notes, rootNames = ["Notes"]) {
  const serve = await startQuilloraServe({ settings: seededRoots(rootNames) });
  t.after(() => serve.stop());
  await writeNotes(serve.workspace, notes);
  return serve;
}

export const card = (page, title) => page.locator(".file-card", { has: page.locator(".file-card-name", { hasText: title }) }).first();
export const badge = (page) => page.locator(".save-status");
export const toast = (page) => page.locator("#toast-root .toast");

// Every command the page sends, with its arguments, in order.
export function recordCommands(page) {
  const commands = [];
  page.on("request", (request) => {
    if (request.url().endsWith("/api/invoke") && request.method() === "POST") commands.push(JSON.parse(request.postData() ?? "{}"));
  });
  return commands;
}

// Loads the page and opens the note `title` in the WYSIWYG editor; the editor, once painted.
export async function openNote(page, serve, title) {
  await page.goto(serve.address);
  await card(page, title).click();
  return readyEditor(page);
}

// Loads the page, opens the file `title` in the plain-text editor and puts the caret in its text.
export async function openPlainText(page, serve, title) {
  await page.goto(serve.address);
  await card(page, title).click();
  const area = page.locator(".plain-text-editor textarea");
  await area.waitFor();
  await area.click();
  return area;
}

// The WYSIWYG editor of the open file, once it has painted.
export async function readyEditor(page) {
  const host = page.locator(".markdown-editor-frame:not(.is-preparing) .milkdown-host .ProseMirror");
  await host.waitFor();
  return host;
}

// Clicks just right of character `index` of the first text node holding `text`, so the caret
// lands after that character; `options` go to the mouse (a right click: `{ button: "right" }`).
export async function clickAfterCharacter(page, text, index, options) {
  const point = await page.evaluate(
    ({ text, index }) => {
      const walker = document.createTreeWalker(document.querySelector(".editor-document"), NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const at = node.data.indexOf(text);
        if (at < 0) continue;
        const range = document.createRange();
        range.setStart(node, at + index);
        range.setEnd(node, at + index + 1);
        const rect = range.getBoundingClientRect();
        return { x: rect.right - 1, y: rect.top + rect.height / 2 };
      }
      return null;
    },
    { text, index },
  );
  assert.ok(point, `no text ${text} on the page`);
  await page.mouse.click(point.x, point.y, options);
}
