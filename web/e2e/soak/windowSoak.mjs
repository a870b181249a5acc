// Soaks the real desktop window under Xvfb while another program writes bursts of files into its
// root, and reports every crash of the window with gdb's backtrace of all threads. Legs, run side
// by side, each with its own window, home and writer:
//   idle      the window without input (only the outside writes reach it)
//   xinput    the window without automation, driven by real X input (xdotool)
//   webdriver the window driven over a WebDriver session (WebKitWebDriver, --automation)
// Usage: node windowSoak.mjs [--minutes N] [--legs idle,xinput,webdriver] [--seed N] [--out DIR]
import { spawn } from "node:child_process";
import { mkdir, mkdtemp, readFile, readdir } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { parseArgs } from "node:util";
import { quilloraBinary } from "../support/quilloraServe.mjs";
import { makeDesktopHome, startDesktopWindow } from "../support/webDriver.mjs";
import { seededRoots } from "../support/workspaceSeed.mjs";
import { driverSteps, measureTargets, pageReady, pageScriptFailed } from "./driverJourney.mjs";
import { crashIn, gdbFinished, writeGdbLauncher } from "./underGdb.mjs";
import { killGroup, startXvfb, xWindow } from "./xDisplay.mjs";
import { xInputSteps } from "./xInputJourney.mjs";

const { values: options } = parseArgs({
  options: {
    minutes: { type: "string", default: "2" },
    legs: { type: "string", default: "idle,xinput,webdriver" },
    seed: { type: "string", default: String(Date.now() % 100_000) },
    out: { type: "string" },
  },
});
const outDir = options.out ?? (await mkdtemp(path.join(tmpdir(), "quillora-soak-")));
await mkdir(outDir, { recursive: true });

// SIGINT or SIGTERM ends the legs early, each cleaning up after itself.
let stopRequested = false;
for (const signal of ["SIGINT", "SIGTERM"]) process.on(signal, () => (stopRequested = true));

const noteCount = 50;
const burstSize = 40;
const stepTimeoutMs = 60_000;
// How long gdb may take to print every thread's backtrace after a crash.
const backtraceWaitMs = 120_000;

const seedNotes = Object.fromEntries(
  Array.from({ length: noteCount }, (_, index) => {
    const number = String(index + 1).padStart(2, "0");
    return [`Notes/note-${number}.md`, `# Note ${number}\n\nword-${number} shared text\n`];
  }),
);

function seededRandom(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const below = (limit) => Math.floor(next() * limit);
  const words = ["alpha", "蓝色", "river", "笔记", "stone", "quiet", "编辑", "lamp"];
  return { below, word: () => `${words[below(words.length)]}${below(1000)}`, pick: (list) => list[below(list.length)] };
}

function startWriter(root) {
  const writer = spawn(process.execPath, [new URL("./outsideWriter.mjs", import.meta.url).pathname, root, path.join(root, "note-01.md"), String(burstSize)], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  const state = { bursts: 0, stop: () => writer.kill("SIGKILL") };
  writer.stdout.on("data", (chunk) => {
    const last = chunk.toString().trim().split("\n").pop();
    if (last) state.bursts = Number(last);
  });
  return state;
}

// A crash in the log once gdb has finished printing it, or null.
async function waitForCrash(logFile, waitMs) {
  const start = Date.now();
  for (;;) {
    const crash = await crashIn(logFile);
    if (!crash || Date.now() - start > waitMs) return crash;
    if ((await readFile(logFile, "utf8")).includes(gdbFinished)) return crashIn(logFile);
    await sleep(1000);
  }
}

const withTimeout = (promise, what) =>
  Promise.race([promise, sleep(stepTimeoutMs).then(() => Promise.reject(new Error(`${what} took longer than ${stepTimeoutMs / 1000} s`)))]);

// Notes below `root` that hold `marker`, which the journey types: proof that its input arrived.
async function notesHolding(root, marker) {
  const names = (await readdir(root)).filter((name) => name.endsWith(".md"));
  const texts = await Promise.all(names.map((name) => readFile(path.join(root, name), "utf8").catch(() => "")));
  return texts.filter((text) => text.includes(marker)).length;
}

// Runs random `steps` ([name, step(random) -> reached its goal]) for the soak's minutes, or only
// waits when there are none, until a crash or a failure of the window; the leg's record.
async function soak(name, logFile, bursts, steps, random) {
  const started = Date.now();
  const record = { name, steps: 0, stalled: {}, crash: null, failure: null };
  while (!stopRequested && Date.now() - started < Number(options.minutes) * 60_000) {
    try {
      if (steps.length === 0) {
        await sleep(1000);
      } else {
        const [stepName, step] = random.pick(steps);
        if (!(await withTimeout(step(random), `the ${stepName} step`))) record.stalled[stepName] = (record.stalled[stepName] ?? 0) + 1;
        record.steps++;
      }
    } catch (error) {
      record.failure = error.message;
    }
    if (record.failure || (await crashIn(logFile))) break;
  }
  // Counted before waiting for gdb's report, which the writer does not pause for.
  const ended = { minutes: (Date.now() - started) / 60_000, bursts: bursts() };
  record.crash = (await crashIn(logFile)) || record.failure ? await waitForCrash(logFile, backtraceWaitMs) : null;
  return { ...record, ...ended };
}

async function plainWindowLeg(name, random, drive) {
  const home = await makeDesktopHome({ settings: seededRoots(["Notes"]), notes: seedNotes });
  const root = path.join(home.folders.workspace, "Notes");
  const xvfb = await startXvfb();
  const logFile = path.join(outDir, `${name}-gdb.log`);
  const launcher = path.join(home.base, "quillora-under-gdb");
  await writeGdbLauncher(quilloraBinary, launcher, logFile);
  const app = spawn(launcher, [], { env: { ...home.env, DISPLAY: xvfb.display }, stdio: "ignore", detached: true });
  let exited = false;
  app.once("exit", () => (exited = true));
  const writer = startWriter(root);
  try {
    const window = await xWindow(xvfb.display, "Quillora");
    const targets = drive ? await measuredTargets(window.width, window.height) : null;
    const steps = Object.entries(targets ? xInputSteps(targets, window) : {}).map(([stepName, step]) => [
      stepName,
      async (stepRandom) => {
        if (exited) throw new Error("the window exited");
        await step(stepRandom);
        await sleep(300);
        return !exited;
      },
    ]);
    const record = await soak(name, logFile, () => writer.bursts, steps, random);
    if (exited && !record.crash && !record.failure) record.failure = "the window exited";
    return { ...record, typedInto: targets ? await notesHolding(root, "typed") : null };
  } finally {
    writer.stop();
    await killGroup(app);
    await xvfb.stop();
    await home.remove();
  }
}

async function webDriverLeg(name, random) {
  const logFile = path.join(outDir, `${name}-gdb.log`);
  const launcher = path.join(outDir, "quillora-under-gdb");
  await writeGdbLauncher(quilloraBinary, launcher, logFile);
  const window = await startDesktopWindow({ settings: seededRoots(["Notes"]), notes: seedNotes, binary: launcher });
  const root = path.join(window.workspace, "Notes");
  const writer = startWriter(root);
  const steps = Object.entries(driverSteps).map(([stepName, step]) => [
    stepName,
    (stepRandom) =>
      step(window, stepRandom).catch((error) => {
        if (pageScriptFailed(error)) return false;
        throw error;
      }),
  ]);
  try {
    if (!(await pageReady(window))) throw new Error("the driven window showed no cards");
    const record = await soak(name, logFile, () => writer.bursts, steps, random);
    return { ...record, typedInto: await notesHolding(root, "soak") };
  } finally {
    writer.stop();
    await window.stop();
  }
}

// Page positions read from a driven window of the size the X input window draws.
async function measuredTargets(width, height) {
  const window = await startDesktopWindow({ settings: seededRoots(["Notes"]), notes: seedNotes });
  try {
    await window.setWindowSize(width, height);
    return await measureTargets(window);
  } finally {
    await window.stop();
  }
}

const legs = options.legs.split(",");
const seed = Number(options.seed);
console.log(`soak: ${options.minutes} min of ${legs.join(", ")}, seed ${seed}, logs in ${outDir}`);
const runners = {
  idle: () => plainWindowLeg("idle", seededRandom(seed), false),
  xinput: () => plainWindowLeg("xinput", seededRandom(seed + 1), true),
  webdriver: () => webDriverLeg("webdriver", seededRandom(seed + 2)),
};
// A leg that could not run at all (no window appeared, no session) fails as it stands.
const settled = await Promise.allSettled(legs.map((leg) => runners[leg]()));
const records = settled.map((outcome, index) =>
  outcome.status === "fulfilled"
    ? outcome.value
    : { name: legs[index], minutes: 0, bursts: 0, steps: 0, stalled: {}, typedInto: null, crash: null, failure: outcome.reason.message },
);

let failed = false;
for (const record of records) {
  const stalled = Object.entries(record.stalled).map(([stepName, count]) => `${count} ${stepName}`);
  const typed = record.typedInto === null ? "" : `, typed words saved in ${record.typedInto} notes`;
  const summary = `soak: ${record.name}: ${record.minutes.toFixed(1)} min, ${record.bursts} bursts of outside writes, ${record.steps} steps (stalled: ${stalled.join(", ") || "none"})${typed}`;
  if (record.crash) {
    failed = true;
    console.log(`${summary}, CRASHED with ${record.crash.signal}; all threads in ${path.join(outDir, `${record.name}-gdb.log`)}`);
    console.log(record.crash.report);
  } else if (record.failure) {
    failed = true;
    console.log(`${summary}, FAILED: ${record.failure}`);
  } else {
    console.log(`${summary}, no crash`);
  }
}
process.exit(failed ? 1 : 0);
