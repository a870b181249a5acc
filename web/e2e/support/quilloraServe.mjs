// Host mode: `quillora serve` on a throwaway workspace, with HOME and the XDG folders in
// temp folders so nothing of the real user is read or written.
import { spawn } from "node:child_process";
import { mkdir, mkdtemp, realpath, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const webFolder = fileURLToPath(new URL("../../", import.meta.url));
export const quilloraBinary = path.resolve(webFolder, process.env.QUILLORA_BINARY ?? "../build/quillora");

const startTimeoutMs = 20_000;

function firstLine(child) {
  return new Promise((resolve, reject) => {
    let seen = "";
    const timer = setTimeout(() => reject(new Error("quillora serve printed no address in time")), startTimeoutMs);
    child.stdout.on("data", (chunk) => {
      seen += chunk;
      const end = seen.indexOf("\n");
      if (end >= 0) {
        clearTimeout(timer);
        resolve(seen.slice(0, end));
      }
    });
    child.once("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`quillora serve exited with ${code} before printing its address`));
    });
  });
}

// `settings` (optional) receives the folders and returns the AppConfig to seed as the
// settings file, or a string to write as it stands; `args` go after `serve`; `env` receives
// the folders and returns more variables; `fileLimit` lowers the server's descriptor limit.
export async function startQuilloraServe({ settings, args = [], env: moreEnv, fileLimit } = {}) {
  const base = await realpath(await mkdtemp(path.join(tmpdir(), "quillora-e2e-")));
  const folders = {
    home: path.join(base, "home"),
    configHome: path.join(base, "config"),
    dataHome: path.join(base, "data"),
    workspace: path.join(base, "workspace"),
  };
  for (const folder of Object.values(folders)) await mkdir(folder, { recursive: true });
  const settingsFile = path.join(folders.configHome, "com.velmo.quillora", "quillora-config.json");
  if (settings) {
    const seeded = settings(folders);
    await mkdir(path.dirname(settingsFile), { recursive: true });
    await writeFile(settingsFile, typeof seeded === "string" ? seeded : JSON.stringify(seeded, null, 2));
  }

  const env = {
    ...process.env,
    HOME: folders.home,
    XDG_CONFIG_HOME: folders.configHome,
    XDG_DATA_HOME: folders.dataHome,
    ...moreEnv?.(folders),
  };
  // No display: a folder chooser must answer its error, never wait for a person.
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  // The shell replaces itself with the server, so the limit is the server's own.
  const command = fileLimit
    ? ["/bin/sh", ["-c", `ulimit -n ${fileLimit} && exec "$0" "$@"`, quilloraBinary, "serve", ...args]]
    : [quilloraBinary, ["serve", ...args]];
  const child = spawn(...command, { env, stdio: ["ignore", "pipe", "pipe"] });
  let stdout = "";
  let stderr = "";
  child.stdout.setEncoding("utf8").on("data", (chunk) => (stdout += chunk));
  child.stderr.setEncoding("utf8").on("data", (chunk) => (stderr += chunk));
  const exited = new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));

  let address;
  try {
    address = await firstLine(child);
  } catch (error) {
    child.kill("SIGKILL");
    await rm(base, { recursive: true, force: true });
    throw new Error(`${error.message}\n${stderr}`);
  }
  const url = new URL(address);
  return {
    ...folders,
    address,
    origin: url.origin,
    port: Number(url.port),
    token: url.searchParams.get("token"),
    pid: child.pid,
    settingsFile,
    output: () => ({ stdout, stderr }),
    async stop() {
      child.kill("SIGTERM");
      const ending = await exited;
      await rm(base, { recursive: true, force: true });
      return ending;
    },
  };
}
