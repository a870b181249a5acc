// Steps of the journey as DOM events from a WebDriver session (the GTK 4 port simulates no
// input), and the page positions the X input journey aims at.
import { setTimeout as sleep } from "node:timers/promises";

// Waits for `script` to return true; false when it never did (the step is then reported as stalled).
async function until(window, script, timeoutMs = 15_000) {
  const start = Date.now();
  while (Date.now() - start < timeoutMs) {
    if (await window.execute(script)) return true;
    await sleep(100);
  }
  return false;
}

const cardsShown = "return document.querySelectorAll('.file-card').length > 0";
const editorReady = "return !!document.querySelector('.markdown-editor-frame:not(.is-preparing) .milkdown-host .ProseMirror')";
const setSearch = (text) => `
  const field = document.querySelector('.file-list-tools input');
  if (!field) return false;
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, ${JSON.stringify(text)});
  field.dispatchEvent(new Event('input', { bubbles: true }));
  return true;`;
const clickCard = (index) => `
  const cards = document.querySelectorAll('.file-card');
  if (cards.length === 0) return false;
  cards[${index} % cards.length].click();
  return true;`;

// A script that throws in the page (an element gone mid-step) stalls the step; anything else
// (the session or the window gone) ends the soak.
export const pageScriptFailed = (error) => /"error":"javascript error"/.test(error.message);

export const pageReady = (window) => until(window, cardsShown, 60_000);

export const driverSteps = {
  async openNote(window, random) {
    return (await window.execute(clickCard(random.below(20)))) && until(window, editorReady);
  },
  async type(window, random) {
    if (!(await until(window, editorReady, 3000)) && !(await driverSteps.openNote(window, random))) return false;
    // As a click into the page does: the paper hears the press, the caret goes to the last word.
    return window.execute(`
      document.querySelector('.paper')?.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true }));
      const editor = document.querySelector('.milkdown-host .ProseMirror');
      editor.focus();
      const walker = document.createTreeWalker(editor, NodeFilter.SHOW_TEXT);
      let last = null;
      for (let node = walker.nextNode(); node; node = walker.nextNode()) last = node;
      if (!last) return false;
      window.getSelection().collapse(last, last.data.length);
      return document.execCommand('insertText', false, ${JSON.stringify(` soak ${random.word()}`)});`);
  },
  async searchAndOpenHit(window, random) {
    const term = random.below(2) ? "shared" : `word-${String(1 + random.below(50)).padStart(2, "0")}`;
    if (!(await window.execute(setSearch(term)))) return false;
    await sleep(400);
    const found = await until(window, cardsShown);
    const opened = found && (await window.execute(clickCard(0))) && (await until(window, editorReady));
    await window.execute(setSearch(""));
    return opened;
  },
  async contextMenu(window, random) {
    const shown = await window.execute(`
      const cards = document.querySelectorAll('.file-card');
      if (cards.length === 0) return false;
      const card = cards[${random.below(10)} % cards.length];
      const box = card.getBoundingClientRect();
      card.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: box.x + 20, clientY: box.y + 20, button: 2 }));
      return true;`);
    const open = shown && (await until(window, "return !!document.querySelector('[role=menu]')", 5000));
    // A press outside the menu closes it.
    await window.execute("document.querySelector('.file-list-tools').dispatchEvent(new MouseEvent('mousedown', { bubbles: true }))");
    return open;
  },
  async recentlyDeleted(window) {
    await window.execute("document.querySelector('.recently-deleted-entry')?.click()");
    const shown = await until(window, "return document.querySelector('.recently-deleted-entry')?.classList.contains('is-active') ?? false");
    await window.execute("[...document.querySelectorAll('.sidebar-row-main')].find((row) => row.textContent.includes('全部文件'))?.click()");
    return shown && until(window, cardsShown);
  },
  // Many calls at once straight through the bridge, each answer checked against its own call:
  // the reply path is where the window used to die.
  async bridgeStorm(window, random) {
    const number = String(1 + random.below(50)).padStart(2, "0");
    return window.execute(
      `const calls = Array.from({ length: 200 }, (_, index) =>
        window.quilloraHost.invoke('read_file_preview', { path: arguments[0], maxBytes: 4096, maxLines: 2 + (index % 3) }));
      return Promise.all(calls).then((previews) => previews.every((preview) => preview.title === arguments[1]));`,
      [`${window.workspace}/Notes/note-${number}.md`, `Note ${number}`],
    );
  },
  async reload(window) {
    await window.execute("setTimeout(() => location.reload(), 0)");
    await sleep(500);
    return until(window, cardsShown, 30_000);
  },
};

// Window-relative page positions of what the X input journey clicks, read from a window of the
// same size and content: the card list's first rows, the search field, the editor, the sidebar's
// Recently Deleted and All Files rows.
export async function measureTargets(window) {
  if (!(await until(window, cardsShown, 30_000))) throw new Error("the measuring window showed no cards");
  await window.execute(clickCard(0));
  if (!(await until(window, editorReady))) throw new Error("the measuring window opened no note");
  return window.execute(`
    const centre = (element) => { const box = element.getBoundingClientRect(); return { x: box.x + box.width / 2, y: box.y + box.height / 2 }; };
    const cards = [...document.querySelectorAll('.file-card')].filter((card) => card.getBoundingClientRect().bottom < innerHeight);
    return {
      viewportHeight: innerHeight,
      cards: cards.slice(0, 6).map(centre),
      search: centre(document.querySelector('.file-list-tools input')),
      editor: centre(document.querySelector('.milkdown-host .ProseMirror')),
      recentlyDeleted: centre(document.querySelector('.recently-deleted-entry')),
      allFiles: centre([...document.querySelectorAll('.sidebar-row-main')].find((row) => row.textContent.includes('全部文件'))),
    };`);
}
