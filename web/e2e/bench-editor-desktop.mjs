// Editor figures in the desktop window (WebKitGTK over WebDriver): click to a painted WYSIWYG
// editor for Markdown of 100 KB, 500 KB and 1 MB and to the whole note loaded, with the read-only
// view as the reference in the same run. Prints figures; asserts nothing.  QUILLORA_BINARY=… node e2e/bench-editor-desktop.mjs
import { chineseNote } from "./support/benchNotes.mjs";
import { eventually } from "./support/editorSupport.mjs";
import { startDesktopWindow } from "./support/webDriver.mjs";
import { seededRoots } from "./support/workspaceSeed.mjs";

const sizes = { "100k": 100 * 1024, "500k": 500 * 1024, "1m": 1024 * 1024 };
const notes = { "Bench/home.md": "# 起点\n" };
for (const [name, bytes] of Object.entries(sizes)) notes[`Bench/Large/md-${name}.md`] = chineseNote(bytes);

const window = await startDesktopWindow({ settings: seededRoots(["Bench"]), notes });
const ready = (selector) => `return document.querySelector(${JSON.stringify(selector)}) !== null`;
try {
  await eventually(() => window.execute(ready(".markdown-editor-frame:not(.is-preparing) h1")), "the first note", 60_000);
  await window.execute("[...document.querySelectorAll('button')].find((node) => node.getAttribute('aria-label') === '全部文件' || node.textContent.trim() === '全部文件')?.click()");
  await eventually(() => window.execute("return document.querySelectorAll('.file-card').length === 4"), "all cards", 60_000);
  for (const name of Object.keys(sizes)) {
    const openCard = (title) => window.execute(`[...document.querySelectorAll('.file-card')].find((card) => card.querySelector('.file-card-name')?.textContent === '${title}').click()`);
    await openCard("home");
    await eventually(() => window.execute(ready(".markdown-editor-frame:not(.is-preparing) h1")), "the small note", 60_000);
    // The page notes when each view first appears; polled from here, read from there.
    await window.execute(`
      window.__bench = { start: performance.now() };
      const watch = () => {
        const now = performance.now();
        if (!window.__bench.readonly && document.querySelector('.markdown-rendered-viewer h2')) window.__bench.readonly = now;
        if (!window.__bench.editor && document.querySelector('.markdown-editor-frame:not(.is-preparing) .ProseMirror h2')) window.__bench.editor = now;
        if (document.querySelector('.markdown-editor-frame:not(.is-preparing):not(.is-loading-rest) .ProseMirror h2')) window.__bench.whole = now;
        else requestAnimationFrame(watch);
      };
      requestAnimationFrame(watch);
    `);
    await openCard(`md-${name}`);
    await eventually(() => window.execute("return window.__bench.whole !== undefined"), `the ${name} editor`, 600_000);
    const figures = await window.execute("return window.__bench");
    const readonly = (figures.readonly ?? figures.editor) - figures.start;
    console.log(`desktop markdown ${name}: read-only view ${readonly.toFixed(0)} ms, click to WYSIWYG editor ${(figures.editor - figures.start).toFixed(0)} ms, whole note in ${(figures.whole - figures.start).toFixed(0)} ms`);
  }
} finally {
  await window.stop();
}
