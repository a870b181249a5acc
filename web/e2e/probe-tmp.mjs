import { launchChromium } from "./support/chromium.mjs";
import { startQuilloraServe } from "./support/quilloraServe.mjs";
import { seededRoots, writeNotes } from "./support/workspaceSeed.mjs";
const lines = (n) => Array.from({ length: n }, (_, i) => `${i + 1} 粘贴的一行`).join("\n") + "\n";
const line = (bytes) => "a long line of words, with no line break at all; ".repeat(Math.ceil(bytes / 50)).slice(0, bytes) + "\n";
const files = { "B/home.md": "# 起点\n" };
for (const n of [1000, 2000, 5000, 10000]) files[`B/L/para-${n}.md`] = lines(n);
for (const k of [16, 32, 64, 128, 256]) files[`B/L/line-${k}k.md`] = line(k * 1024);
for (const k of [64, 256, 1024]) files[`B/L/line-${k}k.txt`] = line(k * 1024);
const serve = await startQuilloraServe({ settings: seededRoots(["B"]) });
await writeNotes(serve.workspace, files);
const chromium = await launchChromium();
const page = await chromium.context.newPage();
await page.addInitScript(() => { window.__lt = []; new PerformanceObserver((l) => { for (const e of l.getEntries()) window.__lt.push(e.duration); }).observe({ type: "longtask", buffered: true }); });
await page.goto(serve.address);
await page.locator(".markdown-editor-frame:not(.is-preparing) h1").waitFor();
await page.getByRole("button", { name: "全部文件", exact: true }).click();
for (const name of Object.keys(files).slice(1).map((f) => f.split("/").pop())) {
  const title = name.endsWith(".md") ? name.slice(0, -3) : name;
  await page.evaluate(() => (window.__lt = []));
  await page.locator(".file-card", { has: page.locator(".file-card-name").getByText(title, { exact: true }) }).first().click();
  await page.waitForTimeout(5000);
  const tasks = await page.evaluate(() => window.__lt.map(Math.round));
  const view = await page.evaluate(() => document.querySelector(".ProseMirror") ? "editor" : document.querySelector(".plain-text-editor textarea") ? "textarea" : "readonly");
  console.log(name, view, JSON.stringify(tasks));
}
await chromium.close(); await serve.stop();
