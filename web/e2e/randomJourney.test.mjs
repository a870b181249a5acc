// Seeded random journeys in Chromium on `quillora serve` and in the desktop window: typing,
// leaving, new notes, reloads, and another program (or a second tab) writing, renaming and
// deleting the notes in between, with pauses of 0–400 ms. At the end every note on disk must hold what the model says.
// JOURNEY_SEEDS=300 runs 300 journeys (./scripts/soak); JOURNEY_SEED=n replays one;
// JOURNEY_WINDOW_SEEDS sets how many run in the window; JOURNEY_CPU_SLOWDOWN=n runs Chromium's
// page n times slower, as on a busy machine, where the races between paths show.
import { test } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { chromiumForTests } from "./support/chromium.mjs";
import { servedWorkspace } from "./support/editorSupport.mjs";
import { withPage } from "./support/failures.mjs";
import { journeyMoves } from "./support/journeyActions.mjs";
import { differences, diskListing, journeyModel, seededRandom } from "./support/journeyModel.mjs";
import { pageSurface, windowSurface } from "./support/journeySurfaces.mjs";
import { startDesktopWindow, webDriverAvailable } from "./support/webDriver.mjs";
import { seededRoots } from "./support/workspaceSeed.mjs";

const chromium = chromiumForTests();
const noteNames = ["alpha", "beta", "gamma"];
const movesPerJourney = Number(process.env.JOURNEY_MOVES ?? 24);
const firstSeed = Number(process.env.JOURNEY_SEED ?? 1);
const seedsFrom = (count) => Array.from({ length: count }, (_, index) => firstSeed + index);
const seeds = seedsFrom(Number(process.env.JOURNEY_SEEDS ?? (process.env.JOURNEY_SEED ? 1 : 3)));
// The window is driven over WebDriver, step by step: fewer journeys there.
const windowSeeds = seedsFrom(Number(process.env.JOURNEY_WINDOW_SEEDS ?? 1));
// Past the autosave delay and the watcher's settle time, so every save has landed.
const settleMs = 4000;
const cpuSlowdown = Number(process.env.JOURNEY_CPU_SLOWDOWN ?? 1);

const noteText = (name) => `# ${name}\n\n${name} first paragraph\n\n${name} second paragraph\n`;

const notes = Object.fromEntries(noteNames.map((name) => [`Notes/${name}.md`, noteText(name)]));

// Runs one journey on `surface`, the app already showing its workspace, and checks the disk.
async function walk(t, seed, surface, workspace, serve) {
  const random = seededRandom(seed);
  const model = journeyModel(path.join(workspace, "Notes"), Object.fromEntries(noteNames.map((name) => [name, noteText(name)])));
  const moves = Object.entries(journeyMoves).filter(([, move]) => serve || !move.onServedPage);
  const weights = Object.fromEntries(moves.map(([name, move]) => [name, move.weight]));
  const done = [];
  // What the app told the user, with the step it came after: a word it moved is where a toast said.
  const toasts = [];
  const noteToasts = async () => toasts.push(...(await surface.takeToasts()).map((text) => `after step ${done.length}: ${text}`));
  await surface.clickCard(noteNames[0]);
  try {
    for (let step = 0; step < movesPerJourney; step += 1) {
      const name = random.weighted(weights);
      if (name === "reload") await noteToasts();
      const detail = await journeyMoves[name].run({ surface, model, random, serve });
      done.push(detail ? `${name} (${detail})` : name);
      await sleep(random.below(401));
      await noteToasts();
    }
    // Leaving the open note saves it; then every save and rescan settles.
    const open = await surface.activeCardName();
    if (open !== null) await surface.clickCard(open);
  } catch (error) {
    error.message = `journey seed ${seed} (replay: JOURNEY_SEED=${seed}) stopped at ${done.join(" → ")}: ${error.message}`;
    throw error;
  }
  await sleep(settleMs);
  await noteToasts();
  const problems = await differences(model, toasts);
  t.diagnostic(done.join(" → "));
  if (problems.length > 0) {
    assert.fail(`journey seed ${seed} (replay: JOURNEY_SEED=${seed}) after ${done.join(" → ")}\n${problems.join("\n")}\ntoasts:\n${toasts.join("\n")}\n${await diskListing(model)}`);
  }
}

async function journeyInChromium(t, seed) {
  const serve = await servedWorkspace(t, notes);
  await withPage(t, chromium.context, async (page) => {
    if (cpuSlowdown > 1) await (await page.context().newCDPSession(page)).send("Emulation.setCPUThrottlingRate", { rate: cpuSlowdown });
    const surface = await pageSurface(page);
    await surface.open(serve.address);
    await walk(t, seed, surface, serve.workspace, serve);
  });
}

async function journeyInWindow(t, seed) {
  const window = await startDesktopWindow({ settings: seededRoots(["Notes"]), notes });
  t.after(() => window.stop());
  const surface = windowSurface(window);
  await surface.open();
  await walk(t, seed, surface, window.workspace, null);
}

for (const seed of seeds) {
  test(`random journey, seed ${seed}`, { timeout: 180_000 }, (t) => journeyInChromium(t, seed));
}
for (const seed of windowSeeds) {
  test(`random journey in the desktop window, seed ${seed}`, { timeout: 300_000, skip: !webDriverAvailable() && "WebKitWebDriver is not installed" }, (t) =>
    journeyInWindow(t, seed),
  );
}
