// A note's text as it was opened, and the text a save writes: the blocks the user left alone go
// back byte for byte with the lines around them (line endings, blank runs, a byte-order mark, the
// file's own Markdown style); only blocks the user changed, added or moved are written from the
// editor's Markdown, cleaned, in the file's line ending.
import { matchBlocks } from "./blockMatching";
import { cleanEditorMarkdown, prepareMarkdownForEditor, splitFrontMatter } from "./editorMarkdown";

const byteOrderMark = "\uFEFF";
const lineBreak = /\r\n|\r|\n/g;

export interface MarkdownSource {
  // The file's text after any leading byte-order mark, which goes back in front of every save.
  text: string;
  byteOrderMark: string;
  // The file's first line ending: blocks written anew use it.
  lineEnding: string;
  // Where each line of `text` starts, then `text.length`.
  lineStarts: number[];
  frontMatter: string;
  // What the editor reads, and for each of its lines the line of `text` it stands for.
  editorMarkdown: string;
  editorLineOrigins: number[];
}

export function openMarkdownSource(fileText: string): MarkdownSource {
  const bom = fileText.startsWith(byteOrderMark) ? byteOrderMark : "";
  const text = fileText.slice(bom.length);
  const lineStarts = [0, ...Array.from(text.matchAll(lineBreak), (match) => match.index + match[0].length)];
  if (lineStarts[lineStarts.length - 1] !== text.length) lineStarts.push(text.length);
  const { frontMatter, body } = splitFrontMatter(text.replace(lineBreak, "\n"));
  const bodyFirstLine = frontMatter.split("\n").length - 1;
  const prepared = prepareMarkdownForEditor(body);
  return {
    text,
    byteOrderMark: bom,
    lineEnding: /\r\n|\r|\n/.exec(text)?.[0] ?? "\n",
    lineStarts,
    frontMatter,
    editorMarkdown: prepared.markdown,
    editorLineOrigins: prepared.lineOrigins.map((line) => line + bodyFirstLine),
  };
}

// A top-level block of the document being saved: its node type, a key equal for equal nodes,
// and the editor's Markdown for it (asked for only where needed: printing blocks one by one is slow).
export interface EditorBlock {
  type: string;
  key: string;
  markdown: () => string;
  // Whether a text, read as the file is read, gives exactly this block.
  readsAs: (text: string) => boolean;
}

// A top-level block of the note as opened, with its lines of the source text; null for a block
// the editor shows nothing of (a link reference definition), which is then always kept.
export interface SourceBlock {
  firstLine: number;
  lastLine: number;
  type: string;
  node: EditorBlock | null;
}

type Written = { written: string; replaces: number | null; block: EditorBlock };
type Entry = { kept: number } | Written;

// The blocks to write: the kept ones in place, the others where the blocks they replace stood.
function arrange(original: readonly SourceBlock[], current: readonly EditorBlock[]): Entry[] {
  const shown = original.flatMap((block, index) => (block.node === null ? [] : [index]));
  const pairs = matchBlocks(
    shown.map((index) => original[index].node!.key),
    current.map((block) => block.key),
  );
  const entries: Entry[] = [];
  let nextOriginal = 0;
  let nextCurrent = 0;
  // The current blocks up to `currentEnd` are written where the first original block up to
  // `originalEnd` they replace stood; definitions there stay.
  const takeRun = (originalEnd: number, currentEnd: number) => {
    // Between two kept blocks that stood together: nothing to take (most of a long note).
    if (originalEnd === nextOriginal && currentEnd === nextCurrent) return;
    const run = current.slice(nextCurrent, currentEnd);
    nextCurrent = currentEnd;
    const range = original.slice(nextOriginal, originalEnd).map((block, offset) => ({ block, index: nextOriginal + offset }));
    nextOriginal = originalEnd;
    const removed = range.filter(({ block }) => block.node !== null);
    // Nodes that differ only in what is never printed (a display setting set on load) are unchanged.
    if (run.length === removed.length && run.every((block, index) => block.markdown() === removed[index].block.node!.markdown())) {
      entries.push(...range.map(({ index }) => ({ kept: index })));
      return;
    }
    const written = run.flatMap((block) => {
      const text = writtenText(block.markdown());
      return text ? [{ text, block }] : [];
    });
    // One block in place of one of its kind may keep the lines that stood around the old one.
    const oneForOne = written.length === 1 && removed.length === 1 && written[0].block.type === removed[0].block.type;
    const writtenEntries = written.map(({ text, block }) => ({ written: text, replaces: oneForOne ? removed[0].index : null, block }));
    for (const { block, index } of range) {
      if (block.node === null) entries.push({ kept: index });
      else if (index === removed[0].index) entries.push(...writtenEntries);
    }
    if (removed.length === 0) entries.push(...writtenEntries);
  };
  for (const [shownIndex, currentIndex] of pairs) {
    takeRun(shown[shownIndex], currentIndex);
    entries.push({ kept: shown[shownIndex] });
    nextOriginal += 1;
    nextCurrent += 1;
  }
  takeRun(original.length, current.length);
  return entries;
}

// The library's Markdown for one block, cleaned, without the blank lines around it.
const writtenText = (markdown: string) => cleanEditorMarkdown(markdown).replace(/^\n+|\n+$/g, "");

// Lines are compared as printed; table rows by their cells, as the library pads every row anew
// when a column widens.
const sameLine = (line: string) => line;
const lineKeys: Record<string, (line: string) => string> = {
  table: (line) => line.split("|").map((cell) => cell.trim().replace(/^(:?)-+(:?)$/, "$1-$2")).join("|"),
};
// Reading a block back costs about three times printing it (a list of 224 KB: 360 ms and 126 ms
// in Chromium); a longer one is kept only line for line (below), unread.
const mostCharsReadBack = 16 * 1024;
// Paragraphs and tables print one line per line of the file, whatever the lines hold: their
// untouched lines are kept without reading the block again.
const linesStandAlone = new Set(["paragraph", "table"]);

// The change between a line as printed when opened and as printed now, made in the file's own
// line: the characters either side of it are found in the file's line by aligning it with the
// print (a list marker, an escape, an entity or a reference link the library prints in its own
// way stays as it was). Null where they are not.
function spliceIntoFileLine(fileLine: string, before: string, after: string): string | null {
  let prefix = 0;
  while (prefix < before.length && prefix < after.length && before[prefix] === after[prefix]) prefix += 1;
  let suffix = 0;
  while (suffix < before.length - prefix && suffix < after.length - prefix && before[before.length - 1 - suffix] === after[after.length - 1 - suffix]) suffix += 1;
  const changedEnd = before.length - suffix;
  const inFile = new Map(matchBlocks(before.split(""), fileLine.split("")));
  const start = prefix === 0 ? 0 : (inFile.get(prefix - 1) ?? -2) + 1;
  // What follows the last changed character in the file's line (a hard break's blanks) stays.
  const end = changedEnd === prefix ? start : changedEnd < before.length ? (inFile.get(changedEnd) ?? -1) : (inFile.get(changedEnd - 1) ?? -2) + 1;
  if (start < 0 || end < start) return null;
  return fileLine.slice(0, start) + after.slice(prefix, after.length - suffix) + fileLine.slice(end);
}

interface KeptLines {
  // The file's own lines where the edit left them alone, and the edit made inside the file's line
  // where a line was changed in place.
  text: string;
  // The same with each changed line as printed now.
  printedChanges: string;
  // Every line of `text` the file's own, or the file's with the change made inside it: the block
  // has the file's lines, markers and indentation throughout.
  lineForLine: boolean;
}

// The block as written now, keeping what the edit left alone of the file's lines; null when the
// file's lines and the block as printed when opened do not correspond one for one.
function keepUntouchedLines(fileLines: readonly string[], before: string, after: string, key: (line: string) => string): KeptLines | null {
  const beforeLines = before.split("\n");
  const afterLines = after.split("\n");
  if (fileLines.length !== beforeLines.length) return null;
  const spliced = [...afterLines];
  const printed = [...afterLines];
  let lineForLine = fileLines.length === afterLines.length;
  let [lastBefore, lastAfter] = [-1, -1];
  for (const [from, to] of [...matchBlocks(beforeLines.map(key), afterLines.map(key)), [beforeLines.length, afterLines.length] as const]) {
    // Lines changed one for one between two kept ones.
    if (from - lastBefore === to - lastAfter) {
      for (let offset = 1; offset < from - lastBefore; offset += 1) {
        const line = spliceIntoFileLine(fileLines[lastBefore + offset], beforeLines[lastBefore + offset], afterLines[lastAfter + offset]);
        if (line === null) lineForLine = false;
        else spliced[lastAfter + offset] = line;
      }
    } else lineForLine = false;
    if (from < beforeLines.length) spliced[to] = printed[to] = fileLines[from];
    [lastBefore, lastAfter] = [from, to];
  }
  return { text: spliced.join("\n"), printedChanges: printed.join("\n"), lineForLine };
}

const setextUnderline = /^ {0,3}(?:=+|-+)[ \t]*$/;
const withUnderline = (kept: KeptLines | null, underline: string): KeptLines | null =>
  kept && { ...kept, text: `${kept.text}\n${underline}`, printedChanges: `${kept.printedChanges}\n${underline}` };

export function composeMarkdown(source: MarkdownSource, original: readonly SourceBlock[], current: readonly EditorBlock[]): string {
  const { text, lineStarts, lineEnding } = source;
  const lines = (from: number, to: number) => text.slice(lineStarts[from], lineStarts[to]);
  const blockText = (index: number) => lines(original[index].firstLine, original[index].lastLine + 1);
  // The lines between a block and the next one; none after the last block (that is the file's end).
  const gapAfter = (index: number) => (index >= 0 && index + 1 < original.length ? lines(original[index].lastLine + 1, original[index + 1].firstLine) : "");
  const separator = (previous: Entry, next: Entry): string => {
    if ("kept" in previous && "kept" in next && next.kept === previous.kept + 1) return gapAfter(previous.kept);
    // Two blocks may touch only where they touched before; anywhere else one blank line parts them.
    if ("kept" in previous) {
      const gap = gapAfter(previous.kept);
      return gap || ("written" in next && next.replaces === previous.kept + 1) ? gap : lineEnding;
    }
    if ("kept" in next) {
      const gap = gapAfter(next.kept - 1);
      return gap || previous.replaces === next.kept - 1 ? gap : lineEnding;
    }
    return lineEnding;
  };
  let definitionLines: string | undefined;
  const definitions = () => (definitionLines ??= original.flatMap((block, index) => (block.type === "definition" ? [blockText(index)] : [])).join(""));
  // A block written in place of one of its kind keeps what the edit left alone of the other's
  // text, as long as that reads as the block now in the editor.
  const inPlace = ({ written, replaces, block }: Written) => {
    if (replaces === null) return written;
    const { type, node } = original[replaces];
    const fileLines = blockText(replaces).replace(/(?:\r\n|\r|\n)$/, "").split(/\r\n|\r|\n/);
    const before = writtenText(node!.markdown());
    const key = lineKeys[type] ?? sameLine;
    // A heading underlined in the file prints as one "#" line: its text line is matched with that
    // line, and the underline stays.
    const underline = type === "heading" && fileLines.length === 2 && setextUnderline.test(fileLines[1]) ? fileLines[1] : null;
    const kept = underline === null ? keepUntouchedLines(fileLines, before, written, key) : withUnderline(keepUntouchedLines(fileLines.slice(0, 1), before, written, key), underline);
    if (kept === null) return written;
    if (kept.text !== written) {
      // Read with the note's link definitions, which a reference link in it may need.
      const readsBack = kept.text.length <= mostCharsReadBack ? block.readsAs(`${kept.text}\n\n${definitions()}`) : kept.lineForLine;
      if (readsBack) return kept.text;
    }
    return linesStandAlone.has(type) ? kept.printedChanges : written;
  };
  const entries = arrange(original, current);
  const leading = original.length > 0 ? lines(0, original[0].firstLine) : text;
  const trailing = original.length > 0 ? text.slice(lineStarts[original[original.length - 1].lastLine + 1]) : "";
  const pieces: string[] = [];
  // Whether what is written so far is nothing or ends in a line break.
  let atLineStart = true;
  const write = (piece: string) => {
    if (!piece) return;
    pieces.push(piece);
    atLineStart = /[\r\n]$/.test(piece);
  };
  write(leading);
  entries.forEach((entry, index) => {
    // Only the file's last line may lack a line break, and it may now be followed.
    if (!atLineStart) write(lineEnding);
    if (index > 0) write(separator(entries[index - 1], entry));
    write("kept" in entry ? blockText(entry.kept) : `${inPlace(entry).replace(/\n/g, lineEnding)}${lineEnding}`);
  });
  const last = entries[entries.length - 1];
  // A file that ended without a line break still does.
  if (last && "written" in last && !trailing && text && !/[\r\n]$/.test(text)) pieces.push(pieces.pop()!.slice(0, -lineEnding.length));
  return source.byteOrderMark + pieces.join("") + trailing;
}
