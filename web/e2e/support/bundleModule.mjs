// Bundles a front-end module into one script that sets a global, for pages that load it by hand.
import { build } from "vite";
import { fileURLToPath } from "node:url";

const webFolder = fileURLToPath(new URL("../../", import.meta.url));

export async function bundleAsGlobal(entry, globalName) {
  const built = await build({
    configFile: false,
    root: webFolder,
    logLevel: "silent",
    build: { write: false, minify: false, lib: { entry: fileURLToPath(new URL(entry, `file://${webFolder}`)), formats: ["iife"], name: globalName } },
  });
  return (Array.isArray(built) ? built[0] : built).output[0].code;
}
