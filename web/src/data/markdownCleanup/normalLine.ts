// One line outside code and front matter: white space, HTML leftovers,
// separators, and whether it reads as a heading.

import { detectHeading } from "./headingDetection";
import { cleanHeadingText, fontSizeHeadingLevel } from "./headingText";
import type { CleanupReport } from "./report";
import { cleanSpans, soleStyledSpan } from "./spans";
import type { WorkingLine } from "./workingLine";

const brLine = /^[ \t]*<br[ \t]*\/?[ \t]*>[ \t]*$/i;
const longSeparator = /^ {0,3}([-*_])(?:[ \t]*\1){3,}$/;
const complexHtmlTag = /<(?:script|iframe|style|object|embed|section|div|button|input)(?=[\s/>]|$)/i;

// By hand: /[ \t]+$/ would rescan a long inner run of blanks from each of its positions.
function withoutTrailingBlanks(text: string): string {
  let end = text.length;
  while (end > 0 && (text[end - 1] === " " || text[end - 1] === "\t")) end--;
  return text.slice(0, end);
}

function trimWhitespace(text: string, report: CleanupReport): string {
  const trimmed = withoutTrailingBlanks(text);
  if (trimmed === text) return text;
  report.change(trimmed === "" ? "blankWhitespace" : "trailingWhitespace");
  return trimmed;
}

/** A line that is one font-sized span becomes a heading of the level its size implies. */
function styledHeading(text: string, index: number, report: CleanupReport): WorkingLine | undefined {
  const span = soleStyledSpan(text.trim());
  const level = span && fontSizeHeadingLevel(span.style);
  if (!span || level === undefined) return undefined;
  const cleaned = cleanHeadingText(cleanSpans(span.inner, report));
  report.change("spanStyle");
  report.change("headingSyntax", cleaned.changed ? 2 : 1);
  if (cleaned.text === "") return { text: "", protected: false };
  return {
    text: cleaned.text,
    protected: false,
    heading: { index, rawLevel: level, text: cleaned.text, kind: "styled" },
  };
}

/** The working line for the line at `index` of the working lines. */
export function normalLine(raw: string, index: number, report: CleanupReport): WorkingLine {
  let text = trimWhitespace(raw, report);
  if (brLine.test(text)) {
    report.change("br");
    return { text: "", protected: false };
  }
  const styled = styledHeading(text, index, report);
  if (styled) return styled;
  text = cleanSpans(text, report);
  if (longSeparator.test(text)) {
    report.change("separator");
    text = "---";
  }
  if (complexHtmlTag.test(text)) report.warn("complexHtml");
  return { text, protected: false, heading: detectHeading(text, index, report) };
}
