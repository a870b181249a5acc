// Runs of structured lines (trees, path tables, key/value lines, JSON) that
// stand outside any fence are put into one.

import { hasBoxDrawing, isMultiPairLine, isPathTableLine, structureLineType, type StructureType } from "./lineShapes";
import type { CleanupReport } from "./report";
import { protectedLine, type WorkingLine } from "./workingLine";

// "}" or "]," alone has no structure of its own, but it ends the JSON above it.
const jsonClosing = /^[}\]][}\],]*$/;

function runLanguage(types: StructureType[]): StructureType {
  if (types.includes("json")) return "json";
  if (types.includes("yaml")) return "yaml";
  return types[0];
}

function structureRun(lines: WorkingLine[], start: number): StructureType[] {
  const types: StructureType[] = [];
  let inJson = false;
  for (let i = start; i < lines.length && !lines[i].protected; i++) {
    const type: StructureType | undefined =
      structureLineType(lines[i].text) ?? (inJson && jsonClosing.test(lines[i].text.trim()) ? "json" : undefined);
    if (!type) break;
    types.push(type);
    inJson ||= type === "json";
  }
  return types;
}

function deservesFence(first: string, types: StructureType[], language: StructureType): boolean {
  const trimmed = first.trim();
  return (
    types.length > 1 ||
    language === "json" ||
    isMultiPairLine(trimmed) ||
    hasBoxDrawing(trimmed) ||
    isPathTableLine(trimmed)
  );
}

// An HTML block runs from a line that starts with a tag to the next blank line;
// its attribute lines ("alt=…") are markup, not key/value text.
const htmlBlockStart = /^<\/?[A-Za-z]/;

export function wrapStructuredRuns(lines: WorkingLine[], report: CleanupReport): WorkingLine[] {
  const wrapped: WorkingLine[] = [];
  let inHtmlBlock = false;
  let i = 0;
  while (i < lines.length) {
    const trimmed = lines[i].text.trim();
    inHtmlBlock = !lines[i].protected && trimmed !== "" && (inHtmlBlock || htmlBlockStart.test(trimmed));
    if (inHtmlBlock) {
      wrapped.push(lines[i]);
      i++;
      continue;
    }
    const types = structureRun(lines, i);
    const language = types.length > 0 ? runLanguage(types) : undefined;
    if (!language || !deservesFence(lines[i].text, types, language)) {
      wrapped.push(lines[i]);
      i++;
      continue;
    }
    report.change("structureFence");
    wrapped.push(protectedLine("```" + language));
    for (const line of lines.slice(i, i + types.length)) wrapped.push(protectedLine(line.text));
    wrapped.push(protectedLine("```"));
    i += types.length;
  }
  return wrapped;
}
