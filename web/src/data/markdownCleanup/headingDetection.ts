// Which lines read as headings, and at what raw level (1 to 6).

import { cleanHeadingText } from "./headingText";
import { looksLikeCodeLabel, looksLikeStructure } from "./lineShapes";
import type { CleanupReport } from "./report";
import type { HeadingCandidate } from "./workingLine";

type Detected = Omit<HeadingCandidate, "index">;

const htmlHeading = /^<h([1-6])(?:\s[^>]*)?>(.*)<\/h\1\s*>$/i;
const otherHtmlHeadingTag = /<\/?h[1-6][\s>]/i;
const markdownHeading = /^(#{1,6})[ \t]+(.*)$/;
const boldLine = /^(\*\*\*?|___?)(.*)\1$/;
const bulletStart = /^[-*+][ \t]/;
const numberedStart = /^\d+[.)、．][ \t]/;
const numberedLine = /^(\d{1,2})[.)、．][ \t]+(.*)$/;
const headingWords = ["核心", "目标", "判断", "结论", "方案", "推荐", "问题", "原因", "原则", "步骤", "总结", "ai", "我", "你", "quillora"];

const codePointLength = (text: string): number => {
  let n = 0;
  for (const _ of text) n++;
  return n;
};

function fromHtml(line: string, report: CleanupReport): Detected | undefined {
  const match = htmlHeading.exec(line);
  if (!match || otherHtmlHeadingTag.test(match[2])) return undefined;
  const cleaned = cleanHeadingText(match[2]);
  if (cleaned.text === "") return undefined;
  report.change("htmlHeading");
  if (cleaned.changed) report.change("headingSyntax");
  return { rawLevel: Number(match[1]), text: cleaned.text, kind: "html" };
}

function fromMarkdown(line: string, report: CleanupReport): Detected | undefined {
  const match = markdownHeading.exec(line);
  if (!match) return undefined;
  const level = match[1].length;
  const cleaned = cleanHeadingText(match[2]);
  if (cleaned.text === "") return undefined;
  if (level >= 5) report.change("headingLevel");
  else if (cleaned.changed) report.change("headingSyntax");
  return { rawLevel: level, text: cleaned.text, kind: "markdown" };
}

function fromBold(line: string, report: CleanupReport): Detected | undefined {
  const match = boldLine.exec(line);
  if (!match) return undefined;
  const inner = match[2].trim();
  // "**a** and **b**" is two bold parts, not one bold line.
  if (inner.includes(match[1]) || inner.length > 2 * 56 || codePointLength(inner) > 56) return undefined;
  const cleaned = cleanHeadingText(inner);
  const text = cleaned.text;
  if (text === "" || looksLikeCodeLabel(text) || looksLikeStructure(text) || /[_=]/.test(text)) return undefined;
  report.change("headingSyntax", cleaned.changed ? 2 : 1);
  return { rawLevel: 6, text, kind: "bold" };
}

function fromLabel(line: string): Detected | undefined {
  const last = line[line.length - 1];
  if (last !== ":" && last !== "：") return undefined;
  const label = line.slice(0, -1);
  const length = label.length > 2 * 36 ? Infinity : codePointLength(label);
  // Quoted lines are kept out: a heading made of "> Note" would end the quote.
  if (length < 2 || length > 36 || bulletStart.test(line) || numberedStart.test(line) || line.startsWith(">")) {
    return undefined;
  }
  // Cleaned like every other heading text, so that "**Note**:" does not keep its stars.
  const text = cleanHeadingText(label).text;
  return text === "" ? undefined : { rawLevel: 6, text, kind: "colon" };
}

function readsAsNumberedHeading(rest: string): boolean {
  if (codePointLength(rest) <= 28 || rest.includes(":") || rest.includes("：")) return true;
  const lower = rest.toLowerCase();
  return headingWords.some((word) => lower.startsWith(word)) || /^v\d/.test(lower);
}

function fromNumbered(line: string, report: CleanupReport): Detected | undefined {
  const match = numberedLine.exec(line);
  if (!match || match[2].length > 2 * 86 || codePointLength(match[2]) > 86) return undefined;
  if (!readsAsNumberedHeading(match[2])) return undefined;
  const cleaned = cleanHeadingText(`${match[1]}. ${match[2]}`);
  if (cleaned.text === "") return undefined;
  if (cleaned.changed) report.change("headingSyntax");
  return { rawLevel: 6, text: cleaned.text, kind: "numbered" };
}

/** The heading candidate of one normal line, counting what its cleaning changed. */
export function detectHeading(line: string, index: number, report: CleanupReport): HeadingCandidate | undefined {
  const trimmed = line.trim();
  if (trimmed === "" || looksLikeCodeLabel(trimmed) || looksLikeStructure(trimmed)) return undefined;
  const detected =
    fromHtml(trimmed, report) ??
    fromMarkdown(trimmed, report) ??
    fromBold(trimmed, report) ??
    fromLabel(trimmed) ??
    fromNumbered(trimmed, report);
  return detected && { index, ...detected };
}
