// Splits Markdown into the few block forms the read-only view draws, each with the text that
// marks it for mapping a click back to the text.
export type ReadonlyBlock =
  | { kind: "code"; language: string; content: string; marker: string }
  | { kind: "heading"; level: number; text: string; marker: string }
  | { kind: "rule" }
  | { kind: "quote"; lines: string[]; marker: string }
  | { kind: "list"; ordered: boolean; tasks: boolean; items: { text: string; checked: boolean | null }[]; marker: string }
  | { kind: "paragraph"; lines: string[]; marker: string };

const markerLength = 80;
const openingFence = /^\s*```\s*([\w-]*)\s*$/;
const closingFence = /^\s*```\s*$/;
const headingLine = /^\s*(#{1,6})\s+(.*?)(?:\s+#+)?\s*$/;
const ruleLine = /^\s*(?:---|\*\*\*|___)\s*$/;
const quoteLine = /^\s*>/;
const taskItem = /^\s*[-*+]\s+\[([ xX])\]\s+/;
const numberedItem = /^\s*\d+[.)]\s+/;
const bulletItem = /^\s*[-*+]\s+/;
const fenceStart = /^\s*```/;
const commentStart = /^\s*<!--/;
const commentEnd = "-->";

// The block's text as shown: comments inside a line are not.
const marker = (text: string) => text.replace(/<!--[\s\S]*?-->/g, "").trim().slice(0, markerLength);
const isListLine = (line: string) => taskItem.test(line) || numberedItem.test(line) || bulletItem.test(line);
const startsBlock = (line: string) =>
  headingLine.test(line) || ruleLine.test(line) || quoteLine.test(line) || isListLine(line) || fenceStart.test(line) || commentStart.test(line);

function listItem(line: string) {
  const task = taskItem.exec(line);
  if (task) return { text: line.slice(task[0].length), checked: task[1] !== " ", task: true, numbered: false };
  const numbered = numberedItem.exec(line);
  if (numbered) return { text: line.slice(numbered[0].length), checked: null, task: false, numbered: true };
  return { text: line.replace(bulletItem, ""), checked: null, task: false, numbered: false };
}

export function parseReadonlyBlocks(markdown: string): ReadonlyBlock[] {
  const lines = markdown.replace(/\r\n/g, "\n").split("\n");
  const blocks: ReadonlyBlock[] = [];
  let index = 0;
  const takeWhile = (accept: (line: string) => boolean) => {
    const taken: string[] = [];
    while (index < lines.length && accept(lines[index])) taken.push(lines[index++]);
    return taken;
  };
  while (index < lines.length) {
    const line = lines[index];
    if (!line.trim()) {
      index += 1;
      continue;
    }
    // A comment is for whoever reads the file, never shown; one left open runs to the end, as
    // in any Markdown renderer.
    if (commentStart.test(line)) {
      const start = line.indexOf("<!--") + 4;
      let end = line.indexOf(commentEnd, start);
      while (end < 0 && ++index < lines.length) end = lines[index].indexOf(commentEnd);
      if (index < lines.length) lines[index] = lines[index].slice(end + commentEnd.length);
      continue;
    }
    const fence = openingFence.exec(line);
    if (fence) {
      index += 1;
      const content = takeWhile((next) => !closingFence.test(next)).join("\n");
      if (index < lines.length) index += 1;
      blocks.push({ kind: "code", language: fence[1], content, marker: marker(content) });
      continue;
    }
    const heading = headingLine.exec(line);
    if (heading) {
      index += 1;
      blocks.push({ kind: "heading", level: heading[1].length, text: heading[2], marker: marker(heading[2]) });
      continue;
    }
    if (ruleLine.test(line)) {
      index += 1;
      blocks.push({ kind: "rule" });
      continue;
    }
    if (quoteLine.test(line)) {
      const quoted = takeWhile((next) => quoteLine.test(next)).map((next) => next.replace(/^\s*>\s?/, ""));
      blocks.push({ kind: "quote", lines: quoted, marker: marker(quoted.join(" ")) });
      continue;
    }
    if (isListLine(line)) {
      const items = takeWhile(isListLine).map(listItem);
      blocks.push({
        kind: "list",
        ordered: items.some((item) => item.numbered),
        tasks: items.some((item) => item.task),
        items: items.map(({ text, checked }) => ({ text, checked })),
        marker: marker(items.map((item) => item.text).join(" ")),
      });
      continue;
    }
    index += 1;
    const paragraph = [line, ...takeWhile((next) => next.trim() !== "" && !startsBlock(next))];
    blocks.push({ kind: "paragraph", lines: paragraph, marker: marker(paragraph.join(" ")) });
  }
  return blocks;
}
