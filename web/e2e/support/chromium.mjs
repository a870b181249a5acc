// Debian's Chromium driven by playwright-core; never a downloaded browser.
import { after, before } from "node:test";
import { chromium } from "playwright-core";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";

// Without the networking switches Chromium keeps calling hosts this machine cannot reach.
const chromiumArgs = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

// A headless Chromium on a new, empty profile, removed again by close().
export async function launchChromium() {
  const profile = await mkdtemp(path.join(tmpdir(), "quillora-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: chromiumArgs,
    viewport: { width: 1280, height: 780 },
  });
  return {
    context,
    async close() {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

// One Chromium for the tests of a file: launched before the first, closed after the last. Its
// `context` is there once the tests run.
export function chromiumForTests() {
  const shared = { context: null };
  let launched = null;
  before(async () => {
    launched = await launchChromium();
    shared.context = launched.context;
  });
  after(async () => {
    await launched?.close();
  });
  return shared;
}
