// Front matter and fenced blocks: real code is protected as it stands, prose
// that was only put in a fence goes back to being Markdown.

import { parsesAsJson, structureLineType } from "./lineShapes";
import { normalLine } from "./normalLine";
import type { CleanupReport } from "./report";
import { protectedLine, type WorkingLine } from "./workingLine";

const fenceOpening = /^[ \t]*(```|~~~)[ \t]*([A-Za-z0-9_-]*)/;
const proseLanguages = new Set(["", "text", "txt", "plain", "plaintext", "md", "markdown"]);
const keywordStart = new RegExp(
  "^(?:import|export|const|let|var|function|class|return|if|for|while|try|catch|switch" +
    "|def|from|except|with|fn|pub|use|impl|match|enum|struct|trait)\\b",
);
const sqlStart = /^(?:select|insert|update|delete|create|alter|drop)\b/i;
const codeOperators = ["=>", "==", "!=", "&&", "||", "{", "}", ";"];
const promptStart = /^[$>] \w/;
const codeSymbols = new Set("{}()[];=<>/\\|");

function showsCode(line: string): boolean {
  const start = line.trimStart();
  return (
    keywordStart.test(start) ||
    sqlStart.test(start) ||
    promptStart.test(start) ||
    codeOperators.some((operator) => line.includes(operator))
  );
}

function isSymbolDense(line: string): boolean {
  let length = 0;
  let symbols = 0;
  for (const ch of line) {
    length++;
    if (codeSymbols.has(ch)) symbols++;
  }
  return symbols >= Math.max(2, Math.ceil(0.12 * length));
}

export function isRealCodeFence(openingLine: string, innerLines: string[]): boolean {
  const language = (fenceOpening.exec(openingLine)?.[2] ?? "").toLowerCase();
  if (language === "json" || !proseLanguages.has(language) || parsesAsJson(innerLines.join("\n"))) return true;
  const contentLines = innerLines.filter((line) => line.trim() !== "");
  if (contentLines.length === 0) return false;
  if (innerLines.some((line) => structureLineType(line) !== undefined || showsCode(line))) return true;
  const needed = Math.max(2, Math.ceil(0.45 * contentLines.length));
  return contentLines.filter(isSymbolDense).length >= needed;
}

function closingLine(lines: string[], from: number, mark: string): number {
  for (let i = from; i < lines.length; i++) if (lines[i].trim().startsWith(mark)) return i;
  return -1;
}

function frontMatterEnd(lines: string[]): number {
  if (lines.length === 0 || lines[0].trim() !== "---") return -1;
  const close = lines.findIndex((line, i) => i > 0 && line.trim() === "---");
  // Never closed: left whole rather than guessed at.
  return close < 0 ? lines.length - 1 : close;
}

/** The document's lines as working lines: protected code and front matter, cleaned normal lines. */
export function readWorkingLines(lines: string[], report: CleanupReport): WorkingLine[] {
  const working: WorkingLine[] = [];
  const protect = (from: number, to: number): void => {
    for (let i = from; i <= to; i++) working.push(protectedLine(lines[i]));
  };
  let next = frontMatterEnd(lines) + 1;
  protect(0, next - 1);
  while (next < lines.length) {
    const opening = fenceOpening.exec(lines[next]);
    if (!opening) {
      working.push(normalLine(lines[next], working.length, report));
      next++;
      continue;
    }
    const close = closingLine(lines, next + 1, opening[1]);
    if (close < 0) {
      // An unclosed fence: everything after it may be code.
      protect(next, lines.length - 1);
      break;
    }
    const inner = lines.slice(next + 1, close);
    if (isRealCodeFence(lines[next], inner)) {
      protect(next, close);
    } else {
      report.change("falseCodeFence");
      for (const line of inner) working.push(normalLine(line, working.length, report));
    }
    next = close + 1;
  }
  return working;
}
