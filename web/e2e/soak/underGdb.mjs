// The window run under gdb, so that a crash leaves every thread's backtrace in a log.
import { chmod, readFile, writeFile } from "node:fs/promises";

// Signals a fault ends with; SIGTERM and the like are how a run is stopped, not crashes.
const crashLine = /^(?:Program|Thread \d+ ".*") (?:received|terminated with) signal (SIGSEGV|SIGABRT|SIGTRAP|SIGBUS|SIGILL|SIGFPE)\b.*$/m;

// The last line of a log once gdb has printed all it will.
export const gdbFinished = "[gdb finished]";

const shellQuoted = (text) => `'${text.replaceAll("'", "'\\''")}'`;

// Writes an executable script that runs `binary` with the script's arguments under gdb, its
// output appended to `logFile`. A driver may launch the script in place of the app.
export async function writeGdbLauncher(binary, launcherFile, logFile) {
  const log = shellQuoted(logFile);
  const script = `#!/bin/sh
# JavaScriptCore suspends its threads with SIGUSR1; that and a closed pipe are not crashes.
gdb -q -batch -nx -ex "set startup-with-shell off" -ex "handle SIGUSR1 nostop noprint pass" \\
  -ex "handle SIGPIPE nostop noprint pass" -ex run -ex "thread apply all bt" \\
  --args ${shellQuoted(binary)} "$@" >>${log} 2>&1 </dev/null
status=$?
echo "${gdbFinished}" >>${log}
exit $status
`;
  await writeFile(launcherFile, script);
  await chmod(launcherFile, 0o755);
}

// The crash a gdb log records, if any: its signal, and a report of the crash line, what the
// process printed on its way down (a heap panic, an assertion) and the faulting thread's stack.
export async function crashIn(logFile) {
  const log = await readFile(logFile, "utf8").catch(() => "");
  const match = crashLine.exec(log);
  if (!match) return null;
  const thread = /^Thread (\d+) /.exec(match[0])?.[1] ?? "1";
  const stack = new RegExp(`^Thread ${thread} \\(.*\\):\\n(?:#.*\\n?)*`, "m").exec(log)?.[0] ?? "";
  const lastWords = log.split("\n").filter((line) => /panic|ASSERT|CRASH|Assertion|fatal/i.test(line));
  return { signal: match[1], report: [match[0], ...lastWords, stack].join("\n") };
}
