// Editor figures in the desktop window (WebKitGTK over WebDriver): click to a painted WYSIWYG
// editor for Markdown of 100 KB, 500 KB and 1 MB and to the whole note loaded, with the read-only
// view as the reference in the same run; and typing in notes of 100 KB and 1 MB against a 2 KB
// note, with real X clicks and keys (xdotool), per key input to the next frame.
// Prints figures; asserts nothing.  QUILLORA_BINARY=… node e2e/bench-editor-desktop.mjs
import { chineseNote } from "./support/benchNotes.mjs";
import { eventually } from "./support/editorSupport.mjs";
import { startDesktopWindow } from "./support/webDriver.mjs";
import { seededRoots } from "./support/workspaceSeed.mjs";

const sizes = { "100k": 100 * 1024, "500k": 500 * 1024, "1m": 1024 * 1024 };
const notes = { "Bench/home.md": "# 起点\n" };
for (const [name, bytes] of Object.entries({ ...sizes, "2k": 2 * 1024 })) notes[`Bench/Large/md-${name}.md`] = chineseNote(bytes);

const percentile = (values, share) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * share))];

const window = await startDesktopWindow({ settings: seededRoots(["Bench"]), notes });
const ready = (selector) => `return document.querySelector(${JSON.stringify(selector)}) !== null`;
try {
  await eventually(() => window.execute(ready(".markdown-editor-frame:not(.is-preparing) h1")), "the first note", 60_000);
  await window.execute("[...document.querySelectorAll('button')].find((node) => node.getAttribute('aria-label') === '全部文件' || node.textContent.trim() === '全部文件')?.click()");
  await eventually(() => window.execute("return document.querySelectorAll('.file-card').length === 5"), "all cards", 60_000);
  const openCard = (title) => window.execute(`[...document.querySelectorAll('.file-card')].find((card) => card.querySelector('.file-card-name')?.textContent === '${title}').click()`);
  for (const name of Object.keys(sizes)) {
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

  // Typing: a real click on a paragraph, then real keys; the same in a 2 KB note is the reference.
  const typingCases = [
    ["2 KB (reference)", "md-2k", true],
    ["100 KB", "md-100k", true],
    ["1 MB, right after the click", "md-1m", false],
    ["1 MB, the whole note in", "md-1m", true],
  ];
  let referenceP95;
  for (const [name, title, wholeNote] of typingCases) {
    await openCard("home");
    await eventually(() => window.execute(ready(".markdown-editor-frame:not(.is-preparing) h1")), "the small note", 60_000);
    await openCard(title);
    await eventually(() => window.execute(ready(".markdown-editor-frame:not(.is-preparing) .ProseMirror h2")), `the ${title} editor`, 600_000);
    if (wholeNote) await eventually(() => window.execute(ready(".markdown-editor-frame:not(.is-preparing):not(.is-loading-rest)")), `all of ${title}`, 600_000);
    // The note may come back scrolled to where it was last read: the paragraph is brought into view.
    const [x, y] = await window.execute("const p = document.querySelectorAll('.milkdown-host .ProseMirror p')[3]; p.scrollIntoView({ block: 'center' }); const r = p.getBoundingClientRect(); return [r.left + 20, r.top + r.height / 2];");
    window.xdotool("mousemove", ...(await window.screenPoint(x, y)).map(String), "click", "1");
    await eventually(() => window.execute(ready(".paper.is-editing")), "editing", 60_000);
    await window.execute(`
      window.__keyLatencies = [];
      if (!window.__timingKeys) {
        window.__timingKeys = true;
        document.addEventListener("beforeinput", () => {
          const start = performance.now();
          requestAnimationFrame(() => setTimeout(() => window.__keyLatencies.push(performance.now() - start)));
        }, true);
      }
    `);
    const typed = "typing in a long note, one key at a time".repeat(2);
    window.xdotool("type", "--delay", "40", typed);
    // Keys still queued in a slow page count too: every key is waited for.
    await eventually(() => window.execute(`return window.__keyLatencies.length >= ${typed.length}`), "every key's frame", 300_000).catch(() => undefined);
    const latencies = await window.execute("return window.__keyLatencies");
    const p95 = percentile(latencies, 0.95);
    referenceP95 ??= p95;
    console.log(`desktop typing in ${name}: ${latencies.length} keys, p50 ${percentile(latencies, 0.5).toFixed(0)} ms, p95 ${p95.toFixed(0)} ms (${(p95 / referenceP95).toFixed(2)}× the reference), max ${Math.max(...latencies).toFixed(0)} ms`);
  }
} finally {
  await window.stop();
}
