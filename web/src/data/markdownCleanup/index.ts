// Rewrites messy pasted Markdown into the house style and reports what it did.
// Pure: no I/O, no store; the clean-up dialog backs up and writes the result.

import { compressBlankLines } from "./blankLines";
import { readWorkingLines } from "./codeFences";
import { relevelHeadings } from "./headingLevels";
import { CleanupReport, type ChangeType, type CleanupItem, type WarningType } from "./report";
import { wrapStructuredRuns } from "./structureFences";

export type { ChangeType, CleanupItem, WarningType };

export interface NormalizeResult {
  markdown: string;
  changed: boolean;
  changes: CleanupItem<ChangeType>[];
  warnings: CleanupItem<WarningType>[];
}

function unifyLineEndings(text: string, report: CleanupReport): string {
  const unified = text.replace(/\r\n?/g, "\n");
  if (unified !== text) report.change("lineEnding");
  return unified;
}

export function normalizeMarkdown(text: string): NormalizeResult {
  const report = new CleanupReport();
  const unified = unifyLineEndings(text, report);
  // A final line break ends the last line; it is not a blank line of its own.
  const endsWithNewline = unified.endsWith("\n");
  const body = endsWithNewline ? unified.slice(0, -1) : unified;
  let lines = readWorkingLines(unified === "" ? [] : body.split("\n"), report);
  lines = wrapStructuredRuns(lines, report);
  lines = relevelHeadings(lines, report);
  const kept = compressBlankLines(lines, report);
  const markdown = kept.length > 0 && endsWithNewline ? `${kept.join("\n")}\n` : kept.join("\n");
  return { markdown, changed: markdown !== text, changes: report.changes.items(), warnings: report.warnings.items() };
}
