// Times the Markdown clean-up on pathological shapes at 256 KB and at 1 MB:
// a ratio near 4 is linear, near 16 would be quadratic.
// Usage: node scripts/normalizeBench.mjs
import { runnerImport } from "vite";

const { module } = await runnerImport("./src/data/markdownCleanup/index.ts");
const { normalizeMarkdown } = module;

const shapes = {
  "stars and underscores": (n) => "*_".repeat(n / 2),
  "bold-looking lines": (n) => `${"**".repeat(n / 4)}x${"*".repeat(n / 4)}`,
  "a long line of bars": (n) => "|".repeat(n),
  "many table-like lines": (n) => "a | b | c | d\n".repeat(n / 14),
  "deep hash runs": (n) => `${"#".repeat(n / 2)} x\n${"####### ".repeat(n / 16)}`,
  "inner blanks": (n) => `a${" ".repeat(n)}b`,
  "nested spans": (n) => `${"<span>".repeat(n / 26)}x${"</span>".repeat(n / 26)}`,
  "real-looking notes": (n) => "## 标题\n\n正文，**重点**。\n\n1. 一\n2. 二\n\n".repeat(n / 48),
};

function time(text) {
  let best = Infinity;
  for (let run = 0; run < 3; run++) {
    const started = performance.now();
    normalizeMarkdown(text);
    best = Math.min(best, performance.now() - started);
  }
  return best;
}

for (const [name, make] of Object.entries(shapes)) {
  const small = time(make(1 << 18));
  const large = time(make(1 << 20));
  console.log(`${name}: 256 KB ${small.toFixed(1)} ms, 1 MB ${large.toFixed(1)} ms, ratio ${(large / small).toFixed(1)}`);
}
