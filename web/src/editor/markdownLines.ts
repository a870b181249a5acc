// Line shapes shared by the editor's Markdown preparation and clean-up.
const fenceLinePattern = /^\s*(?:```|~~~)/;
const structureLinePattern = /^\s*(?:#{1,6}\s|>|[-*+]\s|\d+[.)]\s)/;
const tableRowPattern = /^\s*\|.*\|\s*$/;
const thematicBreakPattern = /^\s*(?:---|\*\*\*|___)\s*$/;
const declarationWordPattern = /^(?:type|interface|enum|const|let|var|function|class|export|import)\b/;
const assignmentStartPattern = /^[A-Za-z_$][A-Za-z0-9_$]*\??\s*[:=]/;
const codeSignPattern = /[{}[\]'"|;]|=>|,\s*$|\b(?:string|number|boolean|null|unknown|array|object|true|false)\b/;
const punctuationOnlyPattern = /^[{}[\]();,\s]+$/;
const brOnlyPattern = /^\s*<br\s*\/?>\s*$/i;

export const isFenceLine = (line: string) => fenceLinePattern.test(line);
export const isBlankLine = (line: string) => line.trim() === "";
export const isBrOnlyLine = (line: string) => brOnlyPattern.test(line);

export function isMarkdownStructureLine(line: string): boolean {
  return structureLinePattern.test(line) || tableRowPattern.test(line) || thematicBreakPattern.test(line);
}

export const startsWithDeclarationWord = (line: string) => declarationWordPattern.test(line.trim());

export function isCodeLikeLine(line: string): boolean {
  const trimmed = line.trim();
  if (!trimmed || isMarkdownStructureLine(line)) return false;
  if (declarationWordPattern.test(trimmed) || punctuationOnlyPattern.test(trimmed)) return true;
  return assignmentStartPattern.test(trimmed) && codeSignPattern.test(trimmed);
}

// Every ordinary text line ends in a hard break inside the editor, so the file's line breaks stay visible.
export function needsHardBreak(line: string): boolean {
  return !isBlankLine(line) && !isMarkdownStructureLine(line) && !/\s\s$/.test(line) && !line.endsWith("\\");
}
