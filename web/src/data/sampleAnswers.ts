// Browser-mode answers of the reading commands, computed from the sample workspace.
import type { FileChunkResult, FilePreviewPayload, WorkspaceSearchResult } from "./records";
import { sampleFileMeta, sampleText } from "./sampleWorkspace";

const imageExtensions = new Set(["png", "jpg", "jpeg", "webp", "gif", "svg"]);

const lastSegment = (path: string) => path.slice(path.lastIndexOf("/") + 1);
const extensionAfterLastDot = (name: string) => (name.includes(".") ? name.slice(name.lastIndexOf(".") + 1).toLowerCase() : "");

function sampleTimes(path: string) {
  const meta = sampleFileMeta[path];
  return { createdAt: meta?.createdAt ?? null, updatedAt: meta?.updatedAt ?? null };
}

const entityTexts: Array<[RegExp, string]> = [
  [/&nbsp;/gi, " "],
  [/&lt;/gi, "<"],
  [/&gt;/gi, ">"],
  [/&amp;/gi, "&"],
  [/&quot;/gi, '"'],
  [/&#39;/gi, "'"],
];

// Markup reduced to the readable lines a file card shows.
export function previewLines(text: string): string[] {
  let plain = text
    .replace(/```[\s\S]*?```/g, "\n")
    .replace(/<(script|style)\b[^>]*>[\s\S]*?<\/\1\s*>/gi, " ")
    .replace(/<br\s*\/?>/gi, "\n")
    .replace(/<(span|a)\b[^>]*>([\s\S]*?)<\/\1\s*>/gi, "$2")
    .replace(/<img\b[^>]*>/gi, " [图片] ")
    .replace(/<[^>]+>/g, " ");
  for (const [entity, replacement] of entityTexts) plain = plain.replace(entity, replacement);
  plain = plain.replace(/!\[[^\]]*\]\([^)]*\)/g, " ").replace(/\[([^\]]*)\]\([^)]*\)/g, "$1");
  return plain
    .split(/[\r\n]+/)
    .map((line) =>
      line
        .trim()
        .replace(/^#{1,6}\s*/, "")
        .replace(/^[-*+]\s*\[[ xX]\]\s*/, "")
        .replace(/^[-*+]\s+/, "")
        .replace(/^>\s?/, "")
        .replace(/[*_~|`]/g, "")
        .trim(),
    )
    .filter((line) => line.length > 0);
}

export function samplePreview(path: string, maxBytes: number, maxLines: number, fileId?: string): FilePreviewPayload {
  const name = lastSegment(path) || "Untitled";
  const times = sampleTimes(path);
  if (imageExtensions.has(extensionAfterLastDot(name))) return { path, title: name, summary: "图片文件", ...times };
  const lines = previewLines(sampleText(path, fileId).slice(0, maxBytes));
  const title = lines[0] ?? name.replace(/\.(md|markdown)$/i, "");
  const summary = lines.slice(1, 1 + maxLines).join(" · ") || lines[0] || "暂无预览";
  return { path, title, summary, ...times };
}

// Offsets count characters here: the sample texts have no bytes.
export function sampleChunk(path: string, startByte: number, maxBytes: number, fileId?: string): FileChunkResult {
  const text = sampleText(path, fileId);
  const start = Math.min(Math.max(startByte, 0), text.length);
  const end = Math.max(start, Math.min(start + maxBytes, text.length));
  return { path, startByte: start, endByte: end, text: text.slice(start, end), eof: end >= text.length, ...sampleTimes(path), sizeBytes: text.length };
}

// Tokens of a lower-cased query: its blank-separated parts, or, for one part that is not a
// plain word (a run of Chinese characters), each of its characters.
export function searchTokens(query: string): string[] {
  const parts = query.split(/\s+/).filter((part) => part.length > 0);
  if (parts.length !== 1) return parts;
  return /^[a-z0-9_.-]+$/i.test(parts[0]) ? parts : Array.from(parts[0]);
}

function countOccurrences(text: string, needle: string): number {
  let count = 0;
  for (let at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + needle.length)) count += 1;
  return count;
}

interface SampleHit {
  matchType: WorkspaceSearchResult["matchType"];
  matchCount: number;
  index: number;
}

function findHit(text: string, query: string, tokens: string[]): SampleHit | null {
  const exact = text.indexOf(query);
  if (exact >= 0) return { matchType: "exact", matchCount: countOccurrences(text, query), index: exact };
  if (tokens.length < 2 || !tokens.every((token) => text.includes(token))) return null;
  return {
    matchType: "all_tokens",
    matchCount: Math.min(...tokens.map((token) => countOccurrences(text, token))),
    index: Math.min(...tokens.map((token) => text.indexOf(token))),
  };
}

function snippetAround(text: string, index: number, queryLength: number) {
  const lineStart = text.lastIndexOf("\n", index - 1) + 1;
  const lineEnd = text.indexOf("\n", index);
  const line = text.slice(lineStart, lineEnd < 0 ? text.length : lineEnd);
  const column = index - lineStart;
  const snippet = line.length <= 120 ? line.trim() : line.slice(Math.max(0, column - 42), column + queryLength + 72).trim();
  return { line: text.slice(0, lineStart).split("\n").length, column: column + 1, snippet };
}

export function sampleSearch(filePaths: string[], trimmedQuery: string): WorkspaceSearchResult[] {
  const query = trimmedQuery.toLocaleLowerCase();
  const tokens = searchTokens(query);
  const results: WorkspaceSearchResult[] = [];
  for (const path of filePaths) {
    const original = sampleText(path);
    const hit = findHit(original.toLocaleLowerCase(), query, tokens);
    if (!hit) continue;
    const name = lastSegment(path);
    const place = snippetAround(original, hit.index, query.length);
    results.push({
      path,
      name,
      parentPath: path.slice(0, Math.max(0, path.lastIndexOf("/"))),
      extension: extensionAfterLastDot(name),
      matchType: hit.matchType,
      matchCount: hit.matchCount,
      firstMatchLine: place.line,
      firstMatchColumn: place.column,
      firstMatchByte: hit.index,
      snippet: place.snippet,
      updatedAt: sampleTimes(path).updatedAt,
    });
  }
  return results;
}
