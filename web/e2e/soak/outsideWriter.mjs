// Another program writing into a root while the window watches it: every second a burst creates
// `count` notes, removes them again and appends a line to `target`. Prints each burst's number.
// Usage: node outsideWriter.mjs ROOT TARGET COUNT
import { appendFile, rm, writeFile } from "node:fs/promises";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

const [root, target, count] = [process.argv[2], process.argv[3], Number(process.argv[4])];

for (let burst = 1; ; burst++) {
  const names = Array.from({ length: count }, (_, index) => path.join(root, `burst-${String(index).padStart(2, "0")}.md`));
  for (const name of names) await writeFile(name, `# Burst ${burst}\n\nwritten by another program\n`);
  for (const name of names) await rm(name, { force: true });
  await appendFile(target, `\nline ${burst} from another program\n`);
  process.stdout.write(`${burst}\n`);
  await sleep(1000);
}
