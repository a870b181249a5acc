// At most one blank line between blocks, none at the start or the end.

import type { CleanupReport } from "./report";
import type { WorkingLine } from "./workingLine";

export function compressBlankLines(lines: WorkingLine[], report: CleanupReport): string[] {
  const kept: string[] = [];
  let previousBlank = false;
  for (const line of lines) {
    const blank = line.text.trim() === "";
    if (!blank) kept.push(line.text);
    else if (!previousBlank && kept.length > 0) kept.push("");
    previousBlank = blank;
  }
  while (kept.length > 0 && kept[kept.length - 1] === "") kept.pop();
  report.change("emptyLines", lines.length - kept.length);
  return kept;
}
