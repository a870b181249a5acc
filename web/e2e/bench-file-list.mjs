// File list figures in Chromium, host mode: a folder of 10,000 notes against one of 100 as the
// reference. Prints figures; asserts nothing.  node e2e/bench-file-list.mjs
import path from "node:path";
import { launchChromium } from "./support/chromium.mjs";
import { startQuilloraServe } from "./support/quilloraServe.mjs";
import { seededRoots, writeNotes } from "./support/workspaceSeed.mjs";

const sizes = { big: 10_000, reference: 100 };

function notes(folder, count) {
  const files = {};
  for (let i = 0; i < count; i++) files[`Bench/${folder}/note-${String(i).padStart(5, "0")}.md`] = `# 笔记 ${i}\n\n第一行 ${i}\n第二行\n`;
  return files;
}

// Clicks the folder's tree row and resolves with the time until the first card has painted.
const selectFolderTimed = (name) =>
  new Promise((resolve) => {
    const row = [...document.querySelectorAll(".tree-row")].find((node) => node.textContent.includes(name));
    const start = performance.now();
    row.querySelector(".tree-row-main").click();
    const check = () => {
      const title = document.querySelector(".file-list-title")?.textContent;
      if (title === name && document.querySelector(".file-card")) {
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start)));
      } else requestAnimationFrame(check);
    };
    check();
  });

// Scrolls the list from top to bottom in steps of one screen per frame; the longest frame.
const scrollThrough = () =>
  new Promise((resolve) => {
    const list = document.querySelector(".file-card-list");
    list.scrollTop = 0;
    let last = performance.now();
    let longest = 0;
    let frames = 0;
    const step = () => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
      frames++;
      if (list.scrollTop + list.clientHeight >= list.scrollHeight - 1) {
        return resolve({ longest, frames, scrollHeight: list.scrollHeight, clientHeight: list.clientHeight });
      }
      list.scrollTop += list.clientHeight;
      requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
  });

const serve = await startQuilloraServe({ settings: seededRoots(["Bench"]) });
const chromium = await launchChromium();
try {
  await writeNotes(serve.workspace, { ...notes("大文件夹", sizes.big), ...notes("参考", sizes.reference) });
  const page = await chromium.context.newPage();
  // Preview reads under way, counted on the wire: the served bridge's object cannot be wrapped.
  const reads = { now: 0, max: 0, total: 0 };
  const isPreviewRead = (request) =>
    request.method() === "POST" && request.url().endsWith("/api/invoke") && request.postData()?.includes('"read_file_preview"');
  page.on("request", (request) => {
    if (!isPreviewRead(request)) return;
    reads.now++;
    reads.total++;
    reads.max = Math.max(reads.max, reads.now);
  });
  const settled = (request) => {
    if (isPreviewRead(request)) reads.now--;
  };
  page.on("requestfinished", settled);
  page.on("requestfailed", settled);
  await page.goto(serve.address);
  await page.locator(".root-toggle").click();
  await page.locator(".tree-row", { hasText: "大文件夹" }).waitFor();

  const figures = {};
  for (const [label, name] of [["reference", "参考"], ["big", "大文件夹"], ["reference again", "参考"], ["big again", "大文件夹"]]) {
    figures[label] = await page.evaluate(selectFolderTimed, name);
    // A click on a folder also expands it; fold it again so the next folder's row stays in view.
    await page.locator(".tree-row", { hasText: name }).locator(".tree-row-main").click();
  }
  const mounted = await page.locator(".file-card").count();
  await page.locator(".file-card-list").hover();
  await page.waitForTimeout(4000);
  const scroll = await page.evaluate(scrollThrough);
  const ms = (value) => `${value.toFixed(1)} ms`;
  console.log(`folder of ${sizes.big} notes: first cards painted after ${ms(figures.big)} (again ${ms(figures["big again"])})`);
  console.log(`folder of ${sizes.reference} notes: ${ms(figures.reference)} (again ${ms(figures["reference again"])})`);
  console.log(`ratio big / reference (second runs): ${(figures["big again"] / figures["reference again"]).toFixed(2)}`);
  console.log(`cards mounted: ${mounted}`);
  console.log(`scroll top to bottom: ${scroll.frames} frames over ${scroll.scrollHeight} px, longest ${ms(scroll.longest)}`);
  console.log(`preview reads: at most ${reads.max} under way, ${reads.total} in all`);
  console.log(`notes folder: ${path.join(serve.workspace, "Bench")}`);
} finally {
  await chromium.close();
  await serve.stop();
}
