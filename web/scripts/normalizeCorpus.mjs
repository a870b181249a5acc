// Runs the Markdown clean-up over every Markdown file under node_modules:
// it must never throw, and a second run over its output must change nothing.
// Usage: node scripts/normalizeCorpus.mjs [folder] [--show-unstable]
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { runnerImport } from "vite";

const args = process.argv.slice(2);
const showUnstable = args.includes("--show-unstable");
const folder = args.find((arg) => !arg.startsWith("--")) ?? "node_modules";
const { module } = await runnerImport("./src/data/markdownCleanup/index.ts");
const { normalizeMarkdown } = module;

function* markdownFiles(dir) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) yield* markdownFiles(path);
    else if (entry.isFile() && /\.md$/i.test(entry.name)) yield path;
  }
}

const figures = { files: 0, changed: 0, unstable: [], failed: [] };
let largest = { path: "", bytes: -1, ms: 0 };
for (const path of markdownFiles(folder)) {
  const text = readFileSync(path, "utf8");
  figures.files++;
  try {
    const started = performance.now();
    const first = normalizeMarkdown(text);
    const ms = performance.now() - started;
    if (text.length > largest.bytes) largest = { path, bytes: text.length, ms };
    if (first.changed) figures.changed++;
    const second = normalizeMarkdown(first.markdown);
    if (second.changed) figures.unstable.push({ path, changes: second.changes, first: first.markdown, second: second.markdown });
  } catch (error) {
    figures.failed.push({ path, error: String(error?.stack ?? error) });
  }
}

console.log(`files: ${figures.files}`);
console.log(`changed by the first run: ${figures.changed}`);
console.log(`changed again by a second run: ${figures.unstable.length}`);
console.log(`threw: ${figures.failed.length}`);
console.log(`largest: ${largest.path} (${largest.bytes} characters) in ${largest.ms.toFixed(1)} ms`);
for (const { path, changes, first, second } of figures.unstable) {
  console.log(`unstable: ${path}: ${changes.map((c) => `${c.type}×${c.count}`).join(", ")}`);
  if (!showUnstable) continue;
  const a = first.split("\n");
  const b = second.split("\n");
  const at = a.findIndex((line, i) => line !== b[i]);
  console.log(`  first run:  ${JSON.stringify(a.slice(Math.max(0, at - 2), at + 3))}`);
  console.log(`  second run: ${JSON.stringify(b.slice(Math.max(0, at - 2), at + 3))}`);
}
for (const { path, error } of figures.failed) console.log(`threw: ${path}: ${error}`);
process.exitCode = figures.failed.length > 0 ? 1 : 0;
