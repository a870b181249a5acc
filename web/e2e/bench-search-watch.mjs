// Search and external-change figures in Chromium, host mode, on 10,000 notes (~200 MB).
// Prints figures; asserts nothing.  node e2e/bench-search-watch.mjs
//  - last key → hits painted, against the host's own search of the same files (`quillora call`);
//  - another program's write → "文件已在外部更改", against the watcher's event reaching the page.
import { spawnSync } from "node:child_process";
import { appendFile, readdir } from "node:fs/promises";
import path from "node:path";
import { launchChromium } from "./support/chromium.mjs";
import { quilloraBinary, startQuilloraServe } from "./support/quilloraServe.mjs";
import { seededRoots, writeNotes } from "./support/workspaceSeed.mjs";

const fileCount = Number(process.env.QUILLORA_BENCH_FILES ?? 10_000);
const rounds = 5;
const query = "量子纠缠";
const paragraph = "这是一段用来填充笔记的文字，记录日常的想法与计划。The quick brown fox jumps over the lazy dog.\n";

function notes() {
  const files = {};
  const body = paragraph.repeat(Math.ceil(20_000 / Buffer.byteLength(paragraph)));
  for (let i = 0; i < fileCount; i++) {
    const hit = i % 100 === 0 ? `\n关于${query}的笔记 ${i}\n` : "";
    files[`Bench/folder-${String(i % 50).padStart(2, "0")}/note-${String(i).padStart(5, "0")}.md`] = `# 笔记 ${i}\n\n${body}${hit}`;
  }
  return files;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Types the query into the search field and resolves with the time from the last key until
// the hit cards have painted.
const searchTimed = ({ text, hits }) =>
  new Promise((resolve) => {
    const field = document.querySelector(".file-list-tools input");
    const setValue = (value) => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, value);
      field.dispatchEvent(new Event("input", { bubbles: true }));
    };
    setValue("");
    setValue(text);
    const lastKey = performance.now();
    const check = () => {
      const count = document.querySelector(".file-list-count")?.textContent;
      const loading = [...document.querySelectorAll(".file-card-summary")].some((line) => line.textContent === "加载中…");
      if (count === String(hits) && !loading) requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - lastKey)));
      else requestAnimationFrame(check);
    };
    requestAnimationFrame(check);
  });

const serve = await startQuilloraServe({ settings: seededRoots(["Bench"]) });
const chromium = await launchChromium();
try {
  const files = notes();
  await writeNotes(serve.workspace, files);
  const paths = Object.keys(files).map((relative) => path.join(serve.workspace, relative));
  const hitCount = paths.filter((_, i) => i % 100 === 0).length;
  const page = await chromium.context.newPage();
  await page.goto(serve.address);
  // Chosen once the roots are read, or the start-up selection would take over again.
  await page.locator(".file-list-title", { hasText: "Bench" }).waitFor({ timeout: 300_000 });
  await page.getByRole("button", { name: "全部文件", exact: true }).click();
  await page.waitForFunction((count) => document.querySelector(".file-list-count")?.textContent === String(count), fileCount, { timeout: 300_000 });

  const pageTimes = [];
  for (let round = 0; round < rounds; round++) pageTimes.push(await page.evaluate(searchTimed, { text: query, hits: hitCount }));
  const hostTimes = [];
  for (let round = 0; round < rounds; round++) {
    const start = performance.now();
    const call = spawnSync(quilloraBinary, ["call", "search_workspace", "-"], {
      input: JSON.stringify({ filePaths: [...paths].sort(), query }),
      env: { ...process.env, HOME: serve.home, XDG_CONFIG_HOME: serve.configHome, XDG_DATA_HOME: serve.dataHome },
      maxBuffer: 64 * 1024 * 1024,
    });
    hostTimes.push(performance.now() - start);
    if (call.status !== 0) throw new Error(String(call.stderr));
  }
  const pageSearch = median(pageTimes);
  const hostSearch = median(hostTimes);
  console.log(`search, last key → ${hitCount} hits painted: ${pageSearch.toFixed(0)} ms (median of ${rounds}; includes the 180 ms quiet)`);
  console.log(`search, the host alone (quillora call): ${hostSearch.toFixed(0)} ms; ratio ${(pageSearch / hostSearch).toFixed(2)}`);

  // The open file changed by another program. Each round first types a key and waits for its
  // save, so the badge shows the change anew.
  await page.locator(".file-list-tools input").fill("");
  const targetFile = await page.locator(".file-card.is-active").getAttribute("data-file-id", { timeout: 60_000 });
  const editor = page.locator(".markdown-editor-frame:not(.is-preparing) .ProseMirror");
  await editor.waitFor({ timeout: 60_000 });
  await page.evaluate(() => {
    window.__changeTimes = { event: 0, badge: 0 };
    window.quilloraHost.listen("quillora://file-watch", () => (window.__changeTimes.event ||= Date.now()));
    new MutationObserver(() => {
      if (document.querySelector(".save-status")?.textContent === "文件已在外部更改") window.__changeTimes.badge ||= Date.now();
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
  const eventLatency = [];
  const badgeLatency = [];
  for (let round = 0; round < rounds; round++) {
    await editor.locator("h1").first().click();
    await page.locator(".paper.is-editing").waitFor();
    await page.keyboard.press("End");
    await page.keyboard.type("改");
    await page.locator(".save-status", { hasText: "已保存" }).waitFor({ timeout: 20_000 }).catch(async (error) => {
      console.log(`round ${round}: badge ${await page.locator(".save-status").textContent()}`);
      throw error;
    });
    await page.waitForTimeout(2500);
    await page.evaluate(() => (window.__changeTimes = { event: 0, badge: 0 }));
    const written = Date.now();
    await appendFile(targetFile, `\n另一个程序的第 ${round} 行\n`);
    await page.waitForFunction(() => window.__changeTimes.badge > 0, null, { timeout: 10_000 });
    const times = await page.evaluate(() => window.__changeTimes);
    eventLatency.push(times.event - written);
    badgeLatency.push(times.badge - written);
  }
  console.log(`external write → "文件已在外部更改": ${median(badgeLatency)} ms (median of ${rounds})`);
  console.log(`external write → watch event in the page: ${median(eventLatency)} ms; ratio ${(median(badgeLatency) / Math.max(1, median(eventLatency))).toFixed(2)}`);
  console.log(`workspace: ${(await readdir(path.join(serve.workspace, "Bench"))).length} folders, ${fileCount} notes`);
} finally {
  await chromium.close();
  await serve.stop();
}
