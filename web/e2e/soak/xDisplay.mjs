// A private Xvfb display, and real X input into a window on it with xdotool.
import { execFile, spawn } from "node:child_process";
import { promisify } from "node:util";

const run = promisify(execFile);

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

export function killGroup(child) {
  try {
    process.kill(-child.pid, "SIGKILL");
  } catch {
    // Already gone.
  }
}

// What the window shows, as raw pixels (an xwd dump).
const windowPixels = (display, id) =>
  run("xwd", ["-silent", "-id", id], { env: { ...process.env, DISPLAY: display }, encoding: "buffer", maxBuffer: 64 << 20 }).then(({ stdout }) => stdout);

// The top-level window named `title` on `display`, found once it is mapped, made `width` wide
// (no window manager sizes it here), and returned once its page has painted.
export async function xWindow(display, title, width, timeoutMs = 120_000) {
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
  await xdotool("windowsize", "--sync", id, String(width), "y");
  const geometry = Object.fromEntries(
    (await xdotool("getwindowgeometry", "--shell", id)).stdout
      .trim()
      .split("\n")
      .map((line) => line.split("="))
      .map(([key, value]) => [key, Number(value)]),
  );
  // The page paints well after the window maps; input before that would land nowhere.
  const blank = await windowPixels(display, id);
  for (let pixels = blank; pixels.equals(blank); pixels = await windowPixels(display, id)) await waited("the page did not paint");
  await xdotool("windowfocus", "--sync", id).catch(() => {});
  return {
    height: geometry.HEIGHT,
    // Input as a user makes it: pointer moves and clicks relative to the window, key presses, typing.
    click: (x, y, button = 1) => xdotool("mousemove", "--window", id, String(Math.round(x)), String(Math.round(y)), "click", String(button)),
    keys: (...names) => xdotool("key", "--delay", "60", ...names),
    type: (text) => xdotool("type", "--delay", "35", text),
  };
}
