// What a single line looks like: a code label, structured text (trees, path
// tables, key/value lines, JSON), or prose. Every pattern is anchored and has
// no nested ambiguity, so a long line costs linear time.

export type StructureType = "text" | "json" | "yaml";

const formatNames = new Set(["yaml", "json", "html", "xml", "css", "sql", "ts", "js", "api", "schema"]);

const KEY = "[A-Za-z][A-Za-z0-9_-]*";
// A value has no blanks and no Chinese sentence punctuation; "//" right after
// the colon is a URL ("https://…"), not a value.
const VALUE = "(?!//)[^\\s，。；;]+";
const PAIR = `${KEY}[:=]${VALUE}`;
const singlePair = new RegExp(`^${PAIR}$`);
const multiPair = new RegExp(`^${PAIR}(?:[ \\t]+${PAIR})+$`);
const wordsPair = new RegExp(`^${KEY}(?:[ \\t]+${KEY})+[:=]${VALUE}$`);

const boxDrawing = /[├└│┬┴┌┐┘┤─━]/;
const pathToken = /^[A-Za-z0-9_./-]+$/;
const wordThenValue = /^(?:"[^"]+"|'[^']+'|[\p{L}\p{N}_-]+):["'{[\p{L}\p{N}_-]/u;
const quotedKey = /^"[^"]+"[ \t]*:/;
// The start of a JSON object or array that goes on below, so that
// "[link](url)" and "[1]: https://…" are not taken for JSON.
const jsonOpening = /^(?:\{[ \t]*(?:"|\}|$)|\[[ \t]*(?:[{["\]]|$|(?:-?\d[\d.eE+-]*|true|false|null)[ \t]*(?:,|$)))/;

export function isMultiPairLine(trimmed: string): boolean {
  return multiPair.test(trimmed);
}

function isKeyValueLine(trimmed: string): boolean {
  return multiPair.test(trimmed) || wordsPair.test(trimmed);
}

export function looksLikeCodeLabel(line: string): boolean {
  const trimmed = line.trim();
  if (trimmed === "") return false;
  return formatNames.has(trimmed.toLowerCase()) || isKeyValueLine(trimmed);
}

function countPipes(text: string): number {
  let n = 0;
  for (const ch of text) if (ch === "|") n++;
  return n;
}

function isPipeRow(trimmed: string, minPipes: number): boolean {
  return trimmed.startsWith("|") && trimmed.endsWith("|") && countPipes(trimmed) >= minPipes;
}

export function hasBoxDrawing(trimmed: string): boolean {
  return boxDrawing.test(trimmed);
}

/** "src/app.ts | 120 | 4 KB | ok": a path followed by three or more "|" separated cells. */
export function isPathTableLine(trimmed: string): boolean {
  if (!/[|｜]/.test(trimmed)) return false;
  const [first, ...cells] = trimmed.split(/[|｜]/);
  return cells.length >= 3 && pathToken.test(first.trim()) && cells.every((cell) => cell.trim() !== "");
}

function isBracketed(trimmed: string): boolean {
  return /^[{[]/.test(trimmed) && /[}\]]$/.test(trimmed);
}

export function looksLikeStructure(line: string): boolean {
  const trimmed = line.trim();
  if (trimmed === "") return false;
  return (
    hasBoxDrawing(trimmed) ||
    isPipeRow(trimmed, 3) ||
    isPathTableLine(trimmed) ||
    isBracketed(trimmed) ||
    wordThenValue.test(trimmed)
  );
}

export function parsesAsJson(text: string): boolean {
  try {
    JSON.parse(text);
    return true;
  } catch {
    return false;
  }
}

export function structureLineType(line: string): StructureType | undefined {
  const trimmed = line.trim();
  if (trimmed === "" || isPipeRow(trimmed, 2)) return undefined;
  if (hasBoxDrawing(trimmed) || isPathTableLine(trimmed)) return "text";
  if (/^[{[]/.test(trimmed) && parsesAsJson(trimmed)) return "json";
  if (isKeyValueLine(trimmed) || singlePair.test(trimmed)) return "yaml";
  if (jsonOpening.test(trimmed) || quotedKey.test(trimmed)) return "json";
  return undefined;
}
