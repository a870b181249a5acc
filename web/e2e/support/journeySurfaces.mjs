// What a random journey does in the app, on one of two surfaces: Chromium on `quillora serve`
// (real input through Playwright) or the desktop window over WebDriver (DOM events, as the GTK 4
// port simulates no input). Both collect the toasts the app shows, for a failing journey's report.
import { setTimeout as sleep } from "node:timers/promises";

const editorSelector = ".markdown-editor-frame:not(.is-preparing) .milkdown-host .ProseMirror";

// Records each toast into window.journeyToasts as it appears.
function recordToasts() {
  window.journeyToasts ??= [];
  new MutationObserver((records) => {
    for (const record of records) {
      for (const node of record.addedNodes) if (node instanceof HTMLElement && node.matches(".toast")) window.journeyToasts.push(node.textContent);
    }
  }).observe(document, { childList: true, subtree: true });
}

export async function pageSurface(page) {
  await page.addInitScript(recordToasts);
  const exactCard = (stem) =>
    page.locator(".file-card").filter({ has: page.locator(".file-card-name", { hasText: new RegExp(`^${stem}$`) }) }).first();
  return {
    page,
    async open(address) {
      await page.goto(address);
      await page.locator(".file-card").first().waitFor();
    },
    // Read at once: the active card may go between a count and a read.
    activeCardName: () => page.evaluate(() => document.querySelector(".file-card.is-active .file-card-name")?.textContent.trim() ?? null),
    async clickCard(stem) {
      const target = exactCard(stem);
      if ((await target.count()) === 0) return false;
      // Another program may take the card away between finding and clicking it.
      return target.click({ timeout: 10_000 }).then(() => true, () => false);
    },
    // Clicks the end of a paragraph (`pick` chooses among their count), enters editing, types.
    async typeAtParagraphEnd(pick, text, beforeTyping) {
      const editor = page.locator(editorSelector);
      // The note may be going away under another program's hand: then there is nothing to type into.
      if (!(await editor.waitFor({ timeout: 5000 }).then(() => true, () => false))) return "no editor";
      const paragraphs = editor.locator("p");
      const total = await paragraphs.count();
      if (total === 0) return "no paragraph";
      // The note may be shown anew (another program's version) with fewer paragraphs meanwhile.
      const box = await paragraphs.nth(pick(total)).boundingBox({ timeout: 3000 }).catch(() => null);
      if (!box) return "no paragraph";
      await page.mouse.click(box.x + box.width - 2, box.y + box.height / 2);
      if (!(await page.locator(".paper.is-editing").waitFor({ timeout: 3000 }).then(() => true, () => false))) return "not editing";
      await page.keyboard.press("End");
      await beforeTyping();
      await page.keyboard.type(text);
      return null;
    },
    async newNote() {
      const button = page.getByRole("button", { name: "新建文档" });
      if (await button.isDisabled()) return false;
      await button.click();
      return true;
    },
    typeKeys: (text) => page.keyboard.type(text),
    reload: () => page.reload(),
    async takeToasts() {
      return page.evaluate(() => (window.journeyToasts ?? []).splice(0)).catch(() => []);
    },
  };
}

// Waits for `script` to return true; false when it never did.
async function until(window, script, timeoutMs) {
  const start = Date.now();
  while (Date.now() - start < timeoutMs) {
    if (await window.execute(script)) return true;
    await sleep(100);
  }
  return false;
}

export function windowSurface(window) {
  const cardsShown = "return document.querySelectorAll('.file-card').length > 0";
  const watchToasts = () => window.execute(`if (!window.journeyToasts) (${recordToasts})();`);
  return {
    async open() {
      if (!(await until(window, cardsShown, 60_000))) throw new Error("the window showed no cards");
      await watchToasts();
    },
    activeCardName: () => window.execute("return document.querySelector('.file-card.is-active .file-card-name')?.textContent.trim() ?? null"),
    clickCard: (stem) =>
      window.execute(
        `const card = [...document.querySelectorAll('.file-card')].find((card) => card.querySelector('.file-card-name')?.textContent.trim() === arguments[0]);
        card?.click();
        return !!card;`,
        [stem],
      ),
    async typeAtParagraphEnd(pick, text, beforeTyping) {
      if (!(await until(window, `return !!document.querySelector(${JSON.stringify(editorSelector)})`, 5000))) return "no editor";
      const total = await window.execute(`return document.querySelectorAll(${JSON.stringify(`${editorSelector} p`)}).length`);
      if (total === 0) return "no paragraph";
      // As a click does: the paper hears the press and enters editing; the caret goes to the end.
      await window.execute("document.querySelector('.paper')?.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true }))");
      if (!(await until(window, "return !!document.querySelector('.paper.is-editing')", 3000))) return "not editing";
      const placed = await window.execute(
        `const paragraph = document.querySelectorAll(arguments[0])[arguments[1]];
        if (!paragraph) return false;
        paragraph.closest('.ProseMirror').focus();
        const range = document.createRange();
        range.selectNodeContents(paragraph);
        range.collapse(false);
        getSelection().removeAllRanges();
        getSelection().addRange(range);
        return true;`,
        [`${editorSelector} p`, pick(total)],
      );
      if (!placed) return "no paragraph";
      await beforeTyping();
      await window.execute("document.execCommand('insertText', false, arguments[0])", [text]);
      return null;
    },
    async newNote() {
      return window.execute(`
        const button = document.querySelector('button[aria-label="新建文档"]');
        if (!button || button.disabled) return false;
        button.click();
        return true;`);
    },
    // Into whatever has the focus, as keys would go.
    typeKeys: (text) => window.execute("document.execCommand('insertText', false, arguments[0])", [text]),
    async reload() {
      await window.execute("setTimeout(() => location.reload(), 0)");
      await sleep(500);
      await until(window, cardsShown, 30_000);
      await watchToasts();
    },
    takeToasts: () => window.execute("return (window.journeyToasts ?? []).splice(0)").catch(() => []),
  };
}
