// The desktop window (WebKitGTK over WebDriver, under Xvfb) beside Chromium on `quillora serve`,
// on the same generated workspace, in one run: each row for both engines and the window's time
// as a multiple of Chromium's. Prints figures; asserts nothing.
//   QUILLORA_BINARY=… node e2e/bench-window-vs-chromium.mjs [runs]
// Rows: the page loaded until the roots and the first folder's cards show (a reload of the running
// page; and for the window its launch, from the process start); switching folders until the new
// cards show; opening a note until its text shows; a 262 KB note from its text shown to its
// WYSIWYG editor holding all of it; one wheel step over an 8.4 MB HTML file until the scrolled
// frame is drawn, and the same step with the file's text hidden. The window runs with the
// renderer it picks itself, as a user's does, unless GSK_RENDERER names one.
import { chmod, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { chineseNote } from "./support/benchNotes.mjs";
import { launchChromium } from "./support/chromium.mjs";
import { quilloraBinary, startQuilloraServe } from "./support/quilloraServe.mjs";
import { startDesktopWindow } from "./support/webDriver.mjs";
import { seededRoots, writeNotes } from "./support/workspaceSeed.mjs";

const runs = Number(process.argv[2] ?? 5);
const folders = ["项目甲", "项目乙"];
const smallNotes = 6;

function htmlPage(targetBytes) {
  const rows = [];
  let size = 0;
  for (let row = 1; size < targetBytes; row += 1) {
    const line = `    <tr class="row-${row % 7}"><td>${row}</td><td>第 ${row} 行的说明文字</td><td><a href="#r${row}">详情</a></td></tr>`;
    rows.push(line);
    size += Buffer.byteLength(line) + 1;
  }
  return `<!doctype html>\n<html lang="zh-CN">\n<body>\n  <table>\n${rows.join("\n")}\n  </table>\n</body>\n</html>\n`;
}

function workspaceNotes() {
  const notes = { "工作/起点.md": "# 起点\n\n今天的安排。\n", "生活/清单.md": "# 清单\n" };
  for (const folder of folders) {
    for (let i = 0; i < 30; i++) notes[`工作/${folder}/笔记-${String(i).padStart(2, "0")}.md`] = `# ${folder} 笔记 ${i}\n\n第一行 ${i}\n第二行\n`;
  }
  for (let i = 0; i < smallNotes; i++) notes[`工作/短文/短文-${i}.md`] = chineseNote(6 * 1024).replace("## 第 1 节", `## 短文 ${i} 第 1 节`);
  notes["工作/长文/说明.md"] = "# 长文\n\n## 说明\n";
  notes["工作/长文/长文-262k.md"] = chineseNote(262 * 1024);
  notes["工作/长文/导出.html"] = htmlPage(8.4 * 1024 * 1024);
  return notes;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `script` (a function body) in the page until it returns something other than null.
async function until(engine, script, what, timeoutMs = 120_000) {
  const start = Date.now();
  for (;;) {
    const value = await engine.execute(script).catch(() => null);
    if (value !== null && value !== undefined) return value;
    if (Date.now() - start > timeoutMs) {
      const shown = await engine.execute("return document.querySelector('.editor-document')?.outerHTML.slice(0, 400)").catch(String);
      throw new Error(`${engine.name}: timed out waiting for ${what}; the document pane then held ${shown}`);
    }
    await sleep(15);
  }
}

// In the page: runs `action`, then notes (in window.__bench) when each condition first holds,
// as milliseconds since the action, one frame after it held.
async function timeInPage(engine, action, conditions) {
  await engine.execute(`
    const marks = ${JSON.stringify(Object.keys(conditions))};
    const tests = [${Object.values(conditions).map((test) => `() => (${test})`).join(", ")}];
    window.__bench = null;
    const found = {};
    const start = performance.now();
    ${action};
    const check = () => {
      const now = performance.now();
      tests.forEach((test, index) => { if (found[marks[index]] === undefined && test()) found[marks[index]] = now - start; });
      if (Object.keys(found).length < marks.length) return requestAnimationFrame(check);
      requestAnimationFrame(() => setTimeout(() => (window.__bench = found)));
    };
    check();
  `);
  return until(engine, "return window.__bench", action);
}

const cardsOf = (title) =>
  `document.querySelector('.file-list-title')?.textContent === ${JSON.stringify(title)} && document.querySelector('.file-card') !== null`;
const clickTreeRow = (name) =>
  `[...document.querySelectorAll('.tree-row')].find((row) => row.querySelector('.tree-row-name')?.textContent === ${JSON.stringify(name)}).querySelector('.tree-row-main').click()`;
const clickCard = (title) =>
  `[...document.querySelectorAll('.file-card')].find((card) => card.querySelector('.file-card-name')?.textContent === ${JSON.stringify(title)}).click()`;
const textShown = (text) =>
  `[...document.querySelectorAll('.editor-document h2')].some((node) => node.textContent.includes(${JSON.stringify(text)}))`;
const rootsAndCards = "document.querySelectorAll('.root-row').length === 2 && document.querySelector('.file-card') !== null";

// A click on a folder also unfolds it; folded again, the rows below stay in view.
async function foldTreeRow(engine, name) {
  const expanded = `[...document.querySelectorAll('.tree-row-main')].find((row) => row.querySelector('.tree-row-name')?.textContent === ${JSON.stringify(name)})`;
  await engine.execute(`const row = ${expanded}; if (row.getAttribute('aria-expanded') === 'true') row.click();`);
  await until(engine, `return ${expanded}.getAttribute('aria-expanded') === 'false' || null`, `${name} folded`);
}

async function openFolder(engine, name) {
  await engine.execute(clickTreeRow(name));
  await until(engine, `return (${cardsOf(name)}) || null`, `the folder ${name}`);
  await foldTreeRow(engine, name);
}

// The first root's folders, unfolded unless the page kept them so.
async function showTree(engine) {
  await engine.execute("if (!document.querySelector('.tree-row')) document.querySelector('.root-toggle').click()");
  await until(engine, "return document.querySelector('.tree-row') !== null || null", "the tree");
}

async function measureEngine(engine) {
  const rows = { load: [], switch: [], open: [], editable: [], editorPainted: [], framePeriod: [], wheel: [], wheelBare: [] };
  await until(engine, `return (${rootsAndCards}) || null`, "the first cards");
  await showTree(engine);

  for (let run = 0; run < runs; run++) {
    const before = await engine.execute("return performance.timeOrigin");
    await engine.execute("setTimeout(() => location.reload(), 0)");
    rows.load.push(
      await until(engine, `return performance.timeOrigin !== ${before} && (${rootsAndCards}) ? performance.now() : null`, "the reloaded page"),
    );
  }
  await showTree(engine);

  for (let run = 0; run < runs; run++) {
    for (const name of folders) {
      rows.switch.push((await timeInPage(engine, clickTreeRow(name), { cards: cardsOf(name) })).cards);
      await foldTreeRow(engine, name);
    }
  }

  await openFolder(engine, "短文");
  for (let run = 0; run < runs; run++) {
    // The folder opened its first note by itself: the others are opened in turn.
    const note = 1 + (run % (smallNotes - 1));
    rows.open.push((await timeInPage(engine, clickCard(`短文-${note}`), { text: textShown(`短文 ${note} 第 1 节`) })).text);
  }

  await openFolder(engine, "长文");
  await engine.execute(clickCard("导出.html"));
  await until(engine, "return document.querySelector('.plain-text-area, .readonly-plain-text') !== null || null", "the HTML file's text");
  // Its whole text comes in behind the first chunk; the steps go over whichever view shows then.
  await until(engine, "return document.querySelector('.plain-text-area') !== null || null", "the HTML file's text area", 20_000).catch(() => undefined);
  await sleep(1000);
  rows.htmlView = await engine.execute("return document.querySelector('.plain-text-area') ? 'text area' : 'read-only chunks'");
  // The page notes when the frame after each scroll is drawn; the step is timed from its sending.
  await engine.execute(`
    window.__scrolledAt = [];
    document.querySelector('.editor-document').addEventListener('scroll', () => {
      requestAnimationFrame(() => setTimeout(() => window.__scrolledAt.push(performance.timeOrigin + performance.now())));
    });
  `);
  const [x, y] = await engine.execute("const r = document.querySelector('.editor-document').getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];");
  // The pointer is put there once: finding the window on the screen is no part of a step.
  const wheelStep = await engine.aimWheel(x, y);
  const wheelSteps = async (row) => {
    for (let step = 0; step < runs * 2; step++) {
      const seen = await engine.execute("return window.__scrolledAt.length");
      const sent = Date.now();
      await wheelStep();
      const drawn = await until(engine, `return window.__scrolledAt.length > ${seen} ? window.__scrolledAt[${seen}] : null`, "a scrolled frame", 30_000);
      row.push(drawn - sent);
      // Later frames of the same step (smooth scrolling) are not the next step's.
      await sleep(400);
    }
  };
  // How often the engine draws at rest: a step's frame is one of these.
  rows.framePeriod = await engine.execute(`return new Promise((done) => {
    const at = [];
    const tick = (time) => (at.push(time) > 60 ? done(at.slice(1).map((time, index) => time - at[index])) : requestAnimationFrame(tick));
    requestAnimationFrame(tick);
  })`);
  await wheelSteps(rows.wheel);
  // The same steps with the text hidden: what the engine's input and its frame take alone.
  await engine.execute("document.querySelector('.editor-document .paper').style.visibility = 'hidden'");
  await wheelSteps(rows.wheelBare);
  await engine.execute("document.querySelector('.editor-document .paper').style.visibility = ''");

  for (let run = 0; run < runs; run++) {
    await engine.execute(clickCard("说明"));
    await until(engine, `return (${textShown("说明")}) || null`, "the short note");
    const marks = await timeInPage(engine, clickCard("长文-262k"), {
      shown: textShown("第 1 节"),
      painted: `[...document.querySelectorAll('.markdown-editor-frame:not(.is-preparing) .ProseMirror h2')].some((node) => node.textContent.includes("第 1 节"))`,
      editable: `[...document.querySelectorAll('.markdown-editor-frame:not(.is-preparing):not(.is-loading-rest) .ProseMirror h2')].some((node) => node.textContent.includes("第 1 节"))`,
    });
    rows.editorPainted.push(marks.painted - marks.shown);
    rows.editable.push(marks.editable - marks.shown);
  }
  return rows;
}

const wrapperFolder = await mkdtemp(path.join(tmpdir(), "quillora-bench-launch-"));
const launchedAt = path.join(wrapperFolder, "launched-at");
const wrapper = path.join(wrapperFolder, "quillora");
// The driver starts this in place of the app: it notes the launch and becomes the app.
await writeFile(wrapper, `#!/bin/sh\ndate +%s%3N > "${launchedAt}"\nexec "${quilloraBinary}" "$@"\n`);
await chmod(wrapper, 0o755);

const results = {};
const serve = await startQuilloraServe({ settings: seededRoots(["工作", "生活"]) });
await writeNotes(serve.workspace, workspaceNotes());
const chromium = await launchChromium();
try {
  const page = await chromium.context.newPage();
  await page.goto(serve.address, { waitUntil: "commit" });
  results.Chromium = await measureEngine({
    name: "Chromium",
    execute: (body) => page.evaluate(`(() => { ${body} })()`),
    aimWheel: async (x, y) => {
      await page.mouse.move(x, y);
      return () => page.mouse.wheel(0, 120);
    },
  });
} finally {
  await chromium.close();
  await serve.stop();
}

const window = await startDesktopWindow({
  settings: seededRoots(["工作", "生活"]),
  notes: workspaceNotes(),
  binary: wrapper,
  env: { GSK_RENDERER: process.env.GSK_RENDERER },
});
try {
  const started = Number(await readFile(launchedAt, "utf8"));
  const painted = await until(window, `return (${rootsAndCards}) ? performance.timeOrigin + performance.now() : null`, "the first cards");
  const pageStart = await window.execute("return performance.timeOrigin");
  results.launch = { roots: painted - started, pageStart: pageStart - started };
  results.window = await measureEngine({
    name: "window",
    execute: (body) => window.execute(body),
    aimWheel: async (x, y) => {
      window.xdotool("mousemove", ...(await window.screenPoint(x, y)).map(String));
      return async () => window.xdotool("click", "5");
    },
  });
} finally {
  await window.stop();
  await rm(wrapperFolder, { recursive: true, force: true });
}

const rowNames = {
  load: "page load to roots and cards shown",
  switch: "switch folder to its cards shown",
  open: "open a 6 KB note to its text shown",
  editorPainted: "262 KB note: text shown to editor painted",
  editable: "262 KB note: text shown to all of it editable",
  framePeriod: "a frame at rest, one requestAnimationFrame to the next",
  wheel: "8.4 MB HTML file: one wheel step to its frame",
  wheelBare: "the same step with the text hidden (input and frame alone)",
};
const ms = (value) => `${value.toFixed(0)} ms`;
const spread = (values) => `${ms(median(values))} (${ms(Math.min(...values))}–${ms(Math.max(...values))})`;
console.log(`window (WebKitGTK under Xvfb) beside Chromium, the same workspace; median (range) of ${runs} or more:`);
for (const [key, name] of Object.entries(rowNames)) {
  const chromiumRow = results.Chromium[key];
  const windowRow = results.window[key];
  const view = key === "wheel" ? ` [Chromium: ${results.Chromium.htmlView}, window: ${results.window.htmlView}]` : "";
  console.log(`  ${name}${view}: Chromium ${spread(chromiumRow)}, window ${spread(windowRow)}, ratio ${(median(windowRow) / median(chromiumRow)).toFixed(2)}`);
}
console.log(`  window launch to roots and cards painted: ${ms(results.launch.roots)} (the page started ${ms(results.launch.pageStart)} after launch)`);
