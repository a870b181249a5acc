// A private Xvfb display, and real X input into a window on it with xdotool.
import { execFile, spawn } from "node:child_process";
import { promisify } from "node:util";

const run = promisify(execFile);

// More colours than a flat background and its edges show.
const paintedColours = 40;
// Below these rows of the window is the web view (the menu bar is about 24 rows tall).
const menuBarRows = 32;

export async function startXvfb() {
  const server = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1400x900x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
    detached: true,
  });
  const number = await new Promise((resolve, reject) => {
    let text = "";
    server.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve(text.trim());
    });
    server.once("exit", (code) => reject(new Error(`Xvfb exited with ${code} before naming its display`)));
  });
  return {
    display: `:${number}`,
    stop: () => killGroup(server),
  };
}

// Ends the process group `child` leads: asked first (gdb then kills the app it runs), forced
// after a grace period.
export async function killGroup(child, graceMs = 5000) {
  const signalGroup = (signal) => {
    try {
      process.kill(-child.pid, signal);
    } catch {
      // Already gone.
    }
  };
  if (child.exitCode === null && child.signalCode === null) {
    signalGroup("SIGTERM");
    await Promise.race([new Promise((resolve) => child.once("exit", resolve)), new Promise((resolve) => setTimeout(resolve, graceMs))]);
  }
  signalGroup("SIGKILL");
}

// The window's pixels as an xwd dump (32 bits a pixel): a reader of one pixel, and the size.
async function windowPixels(display, id) {
  const { stdout: dump } = await run("xwd", ["-silent", "-id", id], { env: { ...process.env, DISPLAY: display }, encoding: "buffer", maxBuffer: 64 << 20 });
  const [headerSize, , , , width, height] = Array.from({ length: 6 }, (_, index) => dump.readUInt32BE(index * 4));
  const bytesPerLine = dump.readUInt32BE(48);
  const pixelsAt = headerSize + dump.readUInt32BE(76) * 12;
  return { width, height, at: (column, row) => dump.readUInt32BE(pixelsAt + row * bytesPerLine + column * 4) & 0xffffff };
}

// How many different colours the pixels show below the menu bar: the web view before its page
// paints is one flat background, a painted page has text.
function coloursBelowMenuBar(pixels) {
  const colours = new Set();
  for (let row = menuBarRows; row < pixels.height; row += 2)
    for (let column = 0; column < pixels.width; column += 2) colours.add(pixels.at(column, row));
  return colours.size;
}

// How wide the window draws its content. With no window manager GTK may draw less than the X
// window it sized, and what it leaves undrawn stays black.
function drawnWidth(pixels) {
  const row = Math.floor(pixels.height / 2);
  let column = pixels.width - 1;
  while (column > 0 && pixels.at(column, row) === 0) column--;
  return column + 1;
}

// The top-level window named `title` on `display`, found once it is mapped and returned once
// its page has painted, with the size it draws.
export async function xWindow(display, title, timeoutMs = 120_000) {
  const xdotool = (...args) => run("xdotool", args, { env: { ...process.env, DISPLAY: display } });
  const start = Date.now();
  const waited = (what) => {
    if (Date.now() - start > timeoutMs) throw new Error(`${what} on ${display} within ${timeoutMs / 1000} s`);
    return new Promise((resolve) => setTimeout(resolve, 500));
  };
  let id = "";
  while (!id) {
    id = (await xdotool("search", "--onlyvisible", "--name", `^${title}$`).catch(() => ({ stdout: "" }))).stdout.trim().split("\n")[0];
    if (!id) await waited(`no window named ${title} appeared`);
  }
  // Input before the page has painted would land nowhere.
  let pixels = await windowPixels(display, id);
  while (coloursBelowMenuBar(pixels) < paintedColours) {
    await waited("the page did not paint");
    pixels = await windowPixels(display, id);
  }
  await xdotool("windowfocus", "--sync", id).catch(() => {});
  return {
    width: drawnWidth(pixels),
    height: pixels.height,
    // Input as a user makes it: pointer moves and clicks relative to the window, key presses, typing.
    click: (x, y, button = 1) => xdotool("mousemove", "--window", id, String(Math.round(x)), String(Math.round(y)), "click", String(button)),
    keys: (...names) => xdotool("key", "--delay", "60", ...names),
    type: (text) => xdotool("type", "--delay", "35", text),
  };
}
