// First paint of the page `quillora serve` hands out, in Chromium with an empty cache: from
// navigation to the first contentful paint, and to the sidebar drawn by the views. The
// reference, in the same run and browser, is a page of one line of text from a plain server.
// Usage: node e2e/bench-first-paint.mjs [runs]   (prints figures; passes or fails nothing)
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { launchChromium } from "./support/chromium.mjs";
import { startQuilloraServe } from "./support/quilloraServe.mjs";
import { startStaticSite } from "./support/staticSite.mjs";

const runs = Number(process.argv[2] ?? 9);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// Milliseconds from navigation to the first contentful paint, and to `shown` (a locator) on screen.
async function firstPaint(context, url, shown) {
  const page = await context.newPage();
  const devtools = await context.newCDPSession(page);
  // Every run loads the page as a fresh start does: nothing from the cache.
  await devtools.send("Network.setCacheDisabled", { cacheDisabled: true });
  await page.goto(url, { waitUntil: "commit" });
  await shown(page).waitFor();
  const times = await page.evaluate(async () => {
    const paintEntry = () => performance.getEntriesByName("first-contentful-paint")[0];
    while (!paintEntry()) await new Promise((resolve) => requestAnimationFrame(resolve));
    return { paint: paintEntry().startTime, shown: performance.now() };
  });
  await page.close();
  return times;
}

const referenceFolder = await mkdtemp(path.join(tmpdir(), "quillora-first-paint-"));
await writeFile(
  path.join(referenceFolder, "index.html"),
  '<!doctype html><html lang="zh-CN"><head><meta charset="UTF-8"><title>reference</title></head><body><p>最近删除</p></body></html>',
);
const reference = await startStaticSite(referenceFolder);
const serve = await startQuilloraServe();
const chromium = await launchChromium();
try {
  const app = () => firstPaint(chromium.context, serve.address, (page) => page.locator(".sidebar-brand"));
  const plain = () => firstPaint(chromium.context, reference.url, (page) => page.getByText("最近删除"));
  // One untimed round of each warms the browser and the disk cache.
  await app();
  await plain();
  const ours = [];
  const floor = [];
  for (let run = 0; run < runs; run++) {
    ours.push(await app());
    floor.push(await plain());
  }
  const paint = median(ours.map((run) => run.paint));
  const floorPaint = median(floor.map((run) => run.paint));
  console.log(`first contentful paint, median of ${runs} (empty cache):`);
  console.log(`  quillora serve page: ${paint.toFixed(1)} ms after navigation; its views' sidebar drawn at ${median(ours.map((run) => run.shown)).toFixed(1)} ms`);
  console.log(`  reference, one line of text from a plain server: ${floorPaint.toFixed(1)} ms`);
  console.log(`  ratio: ${(paint / floorPaint).toFixed(2)}`);
} finally {
  await chromium.close();
  await serve.stop();
  await reference.close();
  await rm(referenceFolder, { recursive: true, force: true });
}
