// Formatting of raw text (the plain-text editor and the template field): each transform writes
// the Markdown or HTML syntax into the text and says where the selection goes afterwards.
import { type FormattingCommand, imageAltText, linkAddressOf, linkPlaceholderText } from "./editorCommands";
import { highlightSpanOpenTag } from "./highlightStyle";

export interface TextSelection {
  start: number;
  end: number;
}

export interface TextEdit {
  value: string;
  selection: TextSelection;
}

const defaultWrapText = "文字";
const tableSkeleton = "| A | B |\n|---|---|\n|  |  |";
const fence = "```";
const listOrQuoteMark = /^\s*(?:[-*+]\s+\[[ xX]\]\s*|[-*+]\s+|\d+[.)]\s+|>\s?)/;
const headingMark = /^\s*#{1,6}\s+/;

function lineRange(text: string, selection: TextSelection): TextSelection {
  const start = selection.start === 0 ? 0 : text.lastIndexOf("\n", selection.start - 1) + 1;
  const lineEnd = text.indexOf("\n", selection.end);
  return { start, end: lineEnd < 0 ? text.length : lineEnd };
}

function replace(text: string, from: number, to: number, insert: string): TextEdit {
  const at = from + insert.length;
  return { value: text.slice(0, from) + insert + text.slice(to), selection: { start: at, end: at } };
}

const selectedOr = (text: string, selection: TextSelection, fallback: string) =>
  selection.start === selection.end ? fallback : text.slice(selection.start, selection.end);

function wrap(text: string, selection: TextSelection, open: string, close = open, fallback = defaultWrapText): TextEdit {
  return replace(text, selection.start, selection.end, open + selectedOr(text, selection, fallback) + close);
}

// A block stands on lines of its own, whatever surrounds the selection.
function block(text: string, selection: TextSelection, body: string): TextEdit {
  const before = text.slice(0, selection.start);
  const after = text.slice(selection.end);
  const lead = before && !before.endsWith("\n") ? "\n" : "";
  const trail = after && !after.startsWith("\n") ? "\n" : "";
  return replace(text, selection.start, selection.end, lead + body + trail);
}

function mapLines(text: string, selection: TextSelection, change: (line: string, index: number) => string): TextEdit {
  const range = lineRange(text, selection);
  const lines = text.slice(range.start, range.end).split("\n").map(change);
  return replace(text, range.start, range.end, lines.join("\n"));
}

const prefixLines = (text: string, selection: TextSelection, prefix: (index: number) => string) =>
  mapLines(text, selection, (line, index) => (line.trim() ? prefix(index) + line.replace(listOrQuoteMark, "") : line));

// The selected lines between two "---" lines; nothing selected gives the two lines alone.
function metadataBlock(text: string, selection: TextSelection): TextEdit {
  const selected = text.slice(selection.start, selection.end);
  const body = selected && !selected.endsWith("\n") ? `${selected}\n` : selected;
  return block(text, selection, `---\n${body}---`);
}

export function applyTextHeading(text: string, selection: TextSelection, level: number): TextEdit {
  const marks = level > 0 ? `${"#".repeat(level)} ` : "";
  return mapLines(text, selection, (line) => {
    const bare = line.replace(headingMark, "");
    return bare.trim() ? marks + bare : line;
  });
}

export function applyTextColor(text: string, selection: TextSelection, textColor: string, backgroundColor: string): TextEdit {
  return wrap(text, selection, highlightSpanOpenTag(textColor, backgroundColor), "</span>");
}

export function applyTextFormatting(text: string, selection: TextSelection, command: FormattingCommand, argument?: string): TextEdit {
  switch (command) {
    case "bold":
      return wrap(text, selection, "**");
    case "italic":
      return wrap(text, selection, "*");
    case "strikethrough":
      return wrap(text, selection, "~~");
    case "inline-code":
      return wrap(text, selection, "`", "`", "code");
    case "bullet-list":
      return prefixLines(text, selection, () => "- ");
    case "ordered-list":
      return prefixLines(text, selection, (index) => `${index + 1}. `);
    case "task-list":
      return prefixLines(text, selection, () => "- [ ] ");
    case "blockquote":
      return prefixLines(text, selection, () => "> ");
    case "hr":
      return block(text, selection, "***");
    case "metadata":
      return metadataBlock(text, selection);
    case "code-block":
      return block(text, selection, `${fence}\n${text.slice(selection.start, selection.end)}\n${fence}`);
    case "table":
      return block(text, selection, tableSkeleton);
    case "link":
      return replace(text, selection.start, selection.end, `[${selectedOr(text, selection, linkPlaceholderText)}](${linkAddressOf(argument)})`);
    case "image":
      return replace(text, selection.start, selection.end, `![${imageAltText}](${linkAddressOf(argument)})`);
    case "paragraph":
      return applyTextHeading(text, selection, 0);
    default:
      return { value: text, selection };
  }
}
