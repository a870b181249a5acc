// Start-up of `quillora serve` as a user meets it: from launching the process to the page's
// first answered command in Chromium. The reference, in the same browser, is the same built
// page served as plain files with no host, from navigation to its sidebar on screen.
// Usage: node e2e/measure-first-command.mjs [runs]   (prints figures; passes or fails nothing)
import { performance } from "node:perf_hooks";
import { launchChromium } from "./support/chromium.mjs";
import { startQuilloraServe } from "./support/quilloraServe.mjs";
import { startStaticSite } from "./support/staticSite.mjs";

const runs = Number(process.argv[2] ?? 9);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

async function hostModeRun(context) {
  const page = await context.newPage();
  const started = performance.now();
  const serve = await startQuilloraServe();
  const addressPrinted = performance.now();
  const firstAnswer = page.waitForResponse((response) => response.url().endsWith("/api/invoke") && response.ok());
  await page.goto(serve.address, { waitUntil: "commit" });
  await (await firstAnswer).finished();
  const answered = performance.now();
  await page.close();
  await serve.stop();
  return { total: answered - started, toAddress: addressPrinted - started };
}

async function browserModeRun(context, site) {
  const page = await context.newPage();
  const started = performance.now();
  await page.goto(site.url, { waitUntil: "commit" });
  await page.getByText("最近删除").waitFor();
  const shown = performance.now();
  await page.close();
  return shown - started;
}

const chromium = await launchChromium();
const site = await startStaticSite();
try {
  // One untimed round of each warms the browser and the disk cache.
  await hostModeRun(chromium.context);
  await browserModeRun(chromium.context, site);
  const host = [];
  const reference = [];
  for (let run = 0; run < runs; run++) {
    host.push(await hostModeRun(chromium.context));
    reference.push(await browserModeRun(chromium.context, site));
  }
  const total = median(host.map((run) => run.total));
  const toAddress = median(host.map((run) => run.toAddress));
  const plainPage = median(reference);
  console.log(`runs: ${runs}`);
  console.log(`quillora serve, launch to first answered command: median ${total.toFixed(1)} ms`);
  console.log(`  of which launch to the address on stdout:      median ${toAddress.toFixed(1)} ms`);
  console.log(`reference, plain page to its sidebar on screen:   median ${plainPage.toFixed(1)} ms`);
  console.log(`ratio: ${(total / plainPage).toFixed(2)}`);
} finally {
  await site.close();
  await chromium.close();
}
