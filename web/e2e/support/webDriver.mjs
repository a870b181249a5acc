// The desktop window driven over WebDriver by Debian's WebKitWebDriver, under Xvfb. The window
// opts in with --automation; input is sent as DOM events, since the GTK 4 port simulates none, or
// as real X input with xdotool.
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { accessSync, constants, readFileSync, readdirSync } from "node:fs";
import { mkdir, mkdtemp, realpath, rm, writeFile } from "node:fs/promises";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { quilloraBinary } from "./quilloraServe.mjs";
import { writeNotes } from "./workspaceSeed.mjs";

export const webDriverBinary = "/usr/bin/WebKitWebDriver";

export function webDriverAvailable() {
  try {
    accessSync(webDriverBinary, constants.X_OK);
  } catch {
    return false;
  }
  return spawnSync("xvfb-run", ["--help"]).status === 0;
}

async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

async function request(base, method, route, body) {
  const response = await fetch(`${base}${route}`, {
    method,
    headers: { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await response.json();
  if (!response.ok) throw new Error(`${method} ${route}: ${JSON.stringify(answer.value ?? answer)}`);
  return answer.value;
}

// The X display and authority xvfb-run (process `runner`) gave the driver it started.
function xvfbEnvironment(runner) {
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      if (!new RegExp(`^PPid:\\s+${runner}$`, "m").test(readFileSync(`/proc/${pid}/status`, "utf8"))) continue;
      if (!readFileSync(`/proc/${pid}/cmdline`, "utf8").startsWith(webDriverBinary)) continue;
      const env = Object.fromEntries(
        readFileSync(`/proc/${pid}/environ`, "utf8")
          .split("\0")
          .filter((entry) => entry.includes("="))
          .map((entry) => [entry.slice(0, entry.indexOf("=")), entry.slice(entry.indexOf("=") + 1)]),
      );
      if (env.DISPLAY) return { DISPLAY: env.DISPLAY, XAUTHORITY: env.XAUTHORITY ?? "" };
    } catch {
      // A process that ended meanwhile.
    }
  }
  throw new Error("no X display found for the window");
}

// A throwaway home for one window: HOME and the XDG folders in a temp folder, the settings file
// from `settings` (which receives the folders and returns the AppConfig to seed, as for
// `quillora serve`) and `notes` ({ "Notes/a.md": "text" }) written below the workspace;
// `configFiles` ({ "glib-2.0/settings/keyfile": "text" }) below the config folder, `env` added.
export async function makeDesktopHome({ settings, notes = {}, configFiles = {}, env: moreEnv = {} }) {
  const base = await realpath(await mkdtemp(path.join(tmpdir(), "quillora-desktop-")));
  const folders = {
    home: path.join(base, "home"),
    configHome: path.join(base, "config"),
    dataHome: path.join(base, "data"),
    runtime: path.join(base, "runtime"),
    workspace: path.join(base, "workspace"),
  };
  for (const folder of Object.values(folders)) await mkdir(folder, { recursive: true, mode: 0o700 });
  const settingsFile = path.join(folders.configHome, "com.velmo.quillora", "quillora-config.json");
  await mkdir(path.dirname(settingsFile), { recursive: true });
  await writeFile(settingsFile, JSON.stringify(settings(folders), null, 2));
  await writeNotes(folders.workspace, notes);
  await writeNotes(folders.configHome, configFiles);
  const env = {
    ...process.env,
    HOME: folders.home,
    XDG_CONFIG_HOME: folders.configHome,
    XDG_DATA_HOME: folders.dataHome,
    XDG_RUNTIME_DIR: folders.runtime,
    // Cairo rendering makes the window capturable under Xvfb.
    GSK_RENDERER: "cairo",
    ...moreEnv,
  };
  return { base, folders: { ...folders, settingsFile }, env, remove: () => rm(base, { recursive: true, force: true }) };
}

// `binary` is what the driver launches with --automation (a wrapper may stand in for the app);
// `screen` is the Xvfb screen, wide enough for the widest window a test sizes.
export async function startDesktopWindow({ settings, notes = {}, configFiles, env: moreEnv, binary = quilloraBinary, screen = "1400x900x24" }) {
  const desktopHome = await makeDesktopHome({ settings, notes, configFiles, env: moreEnv });
  const { folders, env } = desktopHome;
  const port = await freePort();
  const driver = spawn("xvfb-run", ["-a", "-s", `-screen 0 ${screen}`, webDriverBinary, `--port=${port}`], {
    env,
    stdio: ["ignore", "pipe", "pipe"],
    detached: true,
  });
  let log = "";
  driver.stdout.on("data", (chunk) => (log += chunk));
  driver.stderr.on("data", (chunk) => (log += chunk));
  const base_url = `http://127.0.0.1:${port}`;

  const stop = async () => {
    try {
      process.kill(-driver.pid, "SIGTERM");
    } catch {
      // Already gone.
    }
    await desktopHome.remove();
  };

  try {
    for (let attempt = 0; ; attempt++) {
      try {
        await request(base_url, "GET", "/status");
        break;
      } catch (error) {
        if (attempt > 100) throw error;
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    }
    const session = await request(base_url, "POST", "/session", {
      capabilities: {
        alwaysMatch: { "webkitgtk:browserOptions": { binary, args: ["--automation"] } },
      },
    });
    const route = `/session/${session.sessionId}`;
    const execute = (script, args = []) => request(base_url, "POST", `${route}/execute/sync`, { script, args });
    const xdotool = (...args) => execFileSync("xdotool", args, { env: { ...process.env, ...xvfbEnvironment(driver.pid) } }).toString();
    return {
      ...folders,
      log: () => log,
      // Runs `script` (a function body) in the page and returns its value.
      execute,
      screenshot: async (file) => {
        // Painting without composited layers (no GPU), WebKit takes the picture at the page's next
        // paint, which a page at rest never makes: an empty element comes and goes until it has.
        await execute(`window.__screenshotNudge = setInterval(() => {
          const mark = document.createElement("div");
          mark.style.cssText = "position: fixed; left: 0; top: 0; width: 1px; height: 1px; pointer-events: none";
          document.body.append(mark);
          requestAnimationFrame(() => mark.remove());
        }, 50)`);
        const png = await request(base_url, "GET", `${route}/screenshot`).finally(() => execute("clearInterval(window.__screenshotNudge)"));
        await mkdir(path.dirname(file), { recursive: true });
        await writeFile(file, Buffer.from(png, "base64"));
      },
      // Real X input on the window's display (keys and clicks as a user makes them): `xdotool` with
      // these arguments.
      xdotool,
      // Where a point of the page (CSS pixels from the view's top left) lies on the X screen: the
      // window's place, and the menu bar above the page.
      async screenPoint(x, y) {
        const windowId = xdotool("search", "--onlyvisible", "--class", "quillora").trim().split("\n").at(-1);
        const origin = xdotool("getwindowgeometry", "--shell", windowId);
        const [windowX, windowY] = ["X", "Y"].map((axis) => Number(new RegExp(`${axis}=(-?\\d+)`).exec(origin)[1]));
        const menuBar = await execute("return window.outerHeight - window.innerHeight");
        return [Math.round(windowX + x), Math.round(windowY + menuBar + y)];
      },
      // Sizes the window's outer frame, as a user dragging its corner would.
      setWindowSize: (width, height) => request(base_url, "POST", `${route}/window/rect`, { width, height }),
      // Closes the window the way the user does; the driver process stays for stop().
      close: () => request(base_url, "DELETE", `${route}/window`),
      async stop() {
        await request(base_url, "DELETE", route).catch(() => {});
        await stop();
      },
    };
  } catch (error) {
    await stop();
    throw new Error(`${error.message}\n${log}`);
  }
}
