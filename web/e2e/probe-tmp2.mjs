import { launchChromium } from "./support/chromium.mjs";
import { startQuilloraServe } from "./support/quilloraServe.mjs";
import { seededRoots, writeNotes } from "./support/workspaceSeed.mjs";
const lines = (n) => Array.from({ length: n }, (_, i) => `${i + 1} 粘贴的一行`).join("\n");
const serve = await startQuilloraServe({ settings: seededRoots(["B"]) });
await writeNotes(serve.workspace, { "B/home.md": "# 起点\n\n正文。\n" });
const chromium = await launchChromium();
await chromium.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(serve.address).origin });
const page = await chromium.context.newPage();
await page.addInitScript(() => { window.__lt = []; new PerformanceObserver((l) => { for (const e of l.getEntries()) window.__lt.push([Math.round(e.startTime), Math.round(e.duration)]); }).observe({ type: "longtask", buffered: true }); });
await page.goto(serve.address);
await page.locator(".markdown-editor-frame:not(.is-preparing) h1").waitFor();
for (const n of [Number(process.argv[2] ?? 20000)]) {
  await page.evaluate((t) => navigator.clipboard.writeText(t), lines(n));
  await page.locator(".ProseMirror p").last().click();
  await page.keyboard.press("End");
  await page.evaluate(() => (window.__lt = [], window.__t0 = Math.round(performance.now())));
  await page.keyboard.press("Control+V");
  await page.waitForTimeout(4000);
  console.log(n, await page.evaluate(() => JSON.stringify([window.__t0, window.__lt])));
  await page.keyboard.type("x");
  const cdp = await chromium.context.newCDPSession(page);
  await cdp.send("Profiler.enable"); await cdp.send("Profiler.start");
  await page.evaluate(() => (window.__lt = [], window.__t0 = Math.round(performance.now())));
  await page.keyboard.type("yz", { delay: 100 });
  await page.waitForTimeout(3000);
  const { profile } = await cdp.send("Profiler.stop");
  const self = new Map(); const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const dt = profile.timeDeltas; profile.samples.forEach((id, i) => { const n = byId.get(id); const key = `${n.callFrame.functionName || "(anon)"} ${n.callFrame.url.split("/").pop()}:${n.callFrame.lineNumber}:${n.callFrame.columnNumber}`; self.set(key, (self.get(key) ?? 0) + (dt[i] ?? 0) / 1000); });
  console.log([...self].sort((a, b) => b[1] - a[1]).slice(0, 25).map(([k, v]) => `${v.toFixed(0)}ms ${k}`).join("\n"));
  const parent = new Map(); for (const n of profile.nodes) for (const c of n.children ?? []) parent.set(c, n.id);
  const hot = [...profile.nodes].sort((a, b) => (b.hitCount ?? 0) - (a.hitCount ?? 0))[0];
  for (let id = hot.id, d = 0; id && d < 25; id = parent.get(id), d += 1) { const n = byId.get(id); console.log("  <", n.callFrame.functionName || "(anon)", n.callFrame.url.split("/").pop(), n.callFrame.lineNumber, n.callFrame.columnNumber); }
  console.log("typing", await page.evaluate(() => JSON.stringify([window.__t0, window.__lt])));
}
await chromium.close(); await serve.stop();
