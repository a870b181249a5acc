// Editor figures in Chromium, host mode. Prints figures; asserts nothing.
//   QUILLORA_BINARY=… node e2e/bench-editor.mjs [--skip-huge]
// - first chunk of a 1 GB text file: click to painted, and the page's heap after ten chunks;
// - Markdown of 100 KB, 500 KB and 1 MB: click to a painted WYSIWYG editor, and to editable;
//   the read-only rendering of the same file is the reference in the same run; and to the whole
//   note loaded behind the first slice;
// - typing in notes of 100 KB and 1 MB: per character, input to the next frame, p50 and p95, once
//   the whole note is in and (1 MB) right after the click, while the rest still comes in; against
//   the same typing in a 2 KB note;
// - JavaScript and styles loaded before the first paint, as sent (gzip).
import { open, rm } from "node:fs/promises";
import path from "node:path";
import { launchChromium } from "./support/chromium.mjs";
import { chineseNote } from "./support/benchNotes.mjs";
import { startQuilloraServe } from "./support/quilloraServe.mjs";
import { seededRoots, writeNotes } from "./support/workspaceSeed.mjs";

const skipHuge = process.argv.includes("--skip-huge");
const markdownSizes = { "100k": 100 * 1024, "500k": 500 * 1024, "1m": 1024 * 1024 };

async function writeHugeText(file, bytes) {
  const line = "2024-06-01 12:00:00 INFO request handled in 12 ms path=/api/items?page=3 status=200\n";
  const block = Buffer.from(line.repeat(Math.floor((1 << 20) / line.length)));
  const handle = await open(file, "w");
  for (let written = 0; written < bytes; written += block.length) await handle.write(block);
  await handle.close();
}

const percentile = (values, share) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * share))];
const ms = (value) => `${value.toFixed(0)} ms`;

// Clicks a card and resolves with the time until `selector` has painted.
const clickCardTimed = (page, title, selector) =>
  page.evaluate(
    ({ title, selector }) =>
      new Promise((resolve) => {
        const card = [...document.querySelectorAll(".file-card")].find((node) => node.querySelector(".file-card-name")?.textContent === title);
        const start = performance.now();
        card.click();
        const check = () => {
          if (document.querySelector(selector)) requestAnimationFrame(() => resolve(performance.now() - start));
          else requestAnimationFrame(check);
        };
        check();
      }),
    { title, selector },
  );

const serve = await startQuilloraServe({ settings: seededRoots(["Bench"]) });
const notes = { "Bench/home.md": "# 起点\n" };
// The large notes sit in a subfolder, so the window opens the small note at start.
for (const [name, bytes] of Object.entries({ ...markdownSizes, "2k": 2 * 1024 })) notes[`Bench/Large/md-${name}.md`] = chineseNote(bytes);
await writeNotes(serve.workspace, notes);
const huge = path.join(serve.workspace, "Bench", "Large", "huge.txt");
if (!skipHuge) await writeHugeText(huge, 1 << 30);

const chromium = await launchChromium();
const page = await chromium.context.newPage();
const cdp = await chromium.context.newCDPSession(page);
try {
  const loaded = [];
  page.on("response", async (response) => {
    const type = response.request().resourceType();
    if (type === "script" || type === "stylesheet") loaded.push({ url: response.url(), bytes: Number((await response.headerValue("content-length")) ?? 0) });
  });
  await page.goto(serve.address);
  await page.locator(".markdown-editor-frame:not(.is-preparing) h1").waitFor();
  await page.waitForTimeout(500);
  const beforeEditor = loaded.filter((entry) => !entry.url.includes("milkdownEditor"));
  console.log(`before first paint: ${beforeEditor.map((entry) => `${path.basename(entry.url)} ${(entry.bytes / 1024).toFixed(0)} KB`).join(", ")} (gzip as sent)`);
  await page.getByRole("button", { name: "全部文件", exact: true }).click();
  await page.locator(".file-card-name", { hasText: "md-1m" }).waitFor();

  if (!skipHuge) {
    const first = await clickCardTimed(page, "huge.txt", ".readonly-plain-text");
    await page.locator(".editor-document").hover();
    for (let read = 0; read < 10; read += 1) {
      const before = await page.locator(".readonly-plain-text").evaluate((node) => node.textContent.length);
      for (let step = 0; step < 40; step += 1) {
        await page.mouse.wheel(0, 3000);
        if ((await page.locator(".readonly-plain-text").evaluate((node) => node.textContent.length)) > before) break;
      }
    }
    await cdp.send("HeapProfiler.collectGarbage");
    await cdp.send("Performance.enable");
    const { metrics } = await cdp.send("Performance.getMetrics");
    const heap = metrics.find((metric) => metric.name === "JSHeapUsedSize")?.value ?? 0;
    const shown = await page.locator(".readonly-plain-text").evaluate((node) => node.textContent.length);
    console.log(`1 GB text: first chunk painted ${ms(first)}; after scrolling ${(shown / 1024).toFixed(0)} K characters shown, JS heap ${(heap / 1048576).toFixed(1)} MB`);
  }

  for (const name of Object.keys(markdownSizes)) {
    await clickCardTimed(page, "home", ".markdown-editor-frame:not(.is-preparing) h1");
    // Each generated note has section headings; the small starting note has none.
    // Whichever shows the note first: the read-only view, or (when the whole text came in the
    // same frame) the editor's frame that is still being prepared.
    const readonly = await clickCardTimed(page, `md-${name}`, ".markdown-rendered-viewer h2, .markdown-editor-frame h2");
    const painted = await page.evaluate(
      () =>
        new Promise((resolve) => {
          const start = performance.now();
          const check = () => (document.querySelector(".markdown-editor-frame:not(.is-preparing) .ProseMirror h2") ? requestAnimationFrame(() => resolve(performance.now() - start)) : requestAnimationFrame(check));
          check();
        }),
    );
    const whole = await page.evaluate(
      () =>
        new Promise((resolve) => {
          const start = performance.now();
          const check = () => (document.querySelector(".markdown-editor-frame:not(.is-preparing):not(.is-loading-rest)") ? resolve(performance.now() - start) : requestAnimationFrame(check));
          check();
        }),
    );
    console.log(`markdown ${name}: read-only view ${ms(readonly)}, then the WYSIWYG editor painted ${ms(painted)} later (click to editor ${ms(readonly + painted)}; whole note in ${ms(readonly + painted + whole)})`);
  }

  // The same typing in a 2 KB note is the reference: what waiting for the next frame costs alone.
  const typingCases = [
    ["2 KB (reference)", "md-2k", true],
    ["100 KB", "md-100k", true],
    ["1 MB, right after the click", "md-1m", false],
    ["1 MB, the whole note in", "md-1m", true],
  ];
  let referenceP95;
  for (const [name, title, wholeNote] of typingCases) {
    await clickCardTimed(page, "home", ".markdown-editor-frame:not(.is-preparing) h1");
    await clickCardTimed(page, title, ".markdown-editor-frame:not(.is-preparing) .ProseMirror h2");
    if (wholeNote) await page.locator(".markdown-editor-frame:not(.is-preparing):not(.is-loading-rest)").waitFor({ timeout: 600_000 });
    await page.locator(".milkdown-host .ProseMirror p").nth(3).click();
    await page.locator(".paper.is-editing").waitFor();
    await page.evaluate(() => {
      if (window.__keyLatencies) return void (window.__keyLatencies = []);
      window.__keyLatencies = [];
      // Characters off the keyboard arrive as text input without key events: timed from beforeinput.
      document.addEventListener(
        "beforeinput",
        () => {
          const start = performance.now();
          requestAnimationFrame(() => setTimeout(() => window.__keyLatencies.push(performance.now() - start)));
        },
        true,
      );
    });
    await page.keyboard.type("连续输入的文字用来测量每个按键到下一帧的时间".repeat(3), { delay: 40 });
    await page.waitForTimeout(3000);
    const latencies = await page.evaluate(() => window.__keyLatencies);
    const p95 = percentile(latencies, 0.95);
    referenceP95 ??= p95;
    console.log(`typing in ${name}: ${latencies.length} keys, p50 ${ms(percentile(latencies, 0.5))}, p95 ${ms(p95)} (${(p95 / referenceP95).toFixed(2)}× the reference), max ${ms(Math.max(...latencies))}`);
  }
} finally {
  await page.close();
  await chromium.close();
  if (!skipHuge) await rm(huge, { force: true });
  await serve.stop();
}
