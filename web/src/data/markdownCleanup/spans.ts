// Inline <span> elements: styles cut down to the colour whitelist, empty spans
// removed. Spans are matched with a stack and each one is rendered as soon as
// it closes, so nested spans are cleaned inside out in one linear pass, with
// no recursion however deep the nesting.

import type { CleanupReport } from "./report";

interface OpenSpan {
  /** The raw text between "<span" and ">". */
  attributes: string;
  inner: string;
  hasContent: boolean;
}

interface Attribute {
  name: string;
  raw: string;
  value: string;
  quote: string;
}

const spanTag = /<span\b([^<>]*)>|<\/span[ \t]*>/gi;
const attributeToken = /\s*([^\s="'<>/]+)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'=<>`]+)))?/y;
const whitelistedValue = /^#[0-9a-fA-F]{3,8}$/;
const whitelistedNames = new Set(["color", "background-color"]);

function parseAttributes(text: string): Attribute[] | undefined {
  const attributes: Attribute[] = [];
  attributeToken.lastIndex = 0;
  while (attributeToken.lastIndex < text.length) {
    const start = attributeToken.lastIndex;
    const match = attributeToken.exec(text);
    if (!match) return text.slice(start).trim() === "" ? attributes : undefined;
    const [raw, name, doubleQuoted, singleQuoted, bare] = match;
    const quote = doubleQuoted !== undefined ? '"' : singleQuoted !== undefined ? "'" : "";
    attributes.push({ name: name.toLowerCase(), raw: raw.trim(), value: doubleQuoted ?? singleQuoted ?? bare ?? "", quote });
  }
  return attributes;
}

function styleAttribute(attributeText: string): { style: Attribute; others: Attribute[] } | undefined {
  const attributes = parseAttributes(attributeText);
  const style = attributes?.find((attribute) => attribute.name === "style");
  if (!attributes || !style) return undefined;
  return { style, others: attributes.filter((attribute) => attribute !== style) };
}

function whitelistedDeclarations(style: string, report: CleanupReport): string[] {
  const kept: string[] = [];
  for (const declaration of style.split(";")) {
    if (declaration.trim() === "") continue;
    const colon = declaration.indexOf(":");
    const name = (colon < 0 ? declaration : declaration.slice(0, colon)).trim().toLowerCase();
    const value = colon < 0 ? "" : declaration.slice(colon + 1).trim();
    if (whitelistedNames.has(name) && whitelistedValue.test(value)) kept.push(`${name}:${value}`);
    else report.warn("nonStandardHtmlStyle");
  }
  return kept;
}

function renderSpan(span: OpenSpan, report: CleanupReport): string {
  if (!span.hasContent) {
    report.change("emptySpan");
    return "";
  }
  const styled = styleAttribute(span.attributes);
  if (!styled) return `<span${span.attributes}>${span.inner}</span>`;
  const { style, others } = styled;
  const kept = whitelistedDeclarations(style.value, report);
  if (kept.length === 0) {
    report.change("spanStyle");
    return span.inner;
  }
  const declarations = kept.join(";");
  if (declarations !== style.value.replace(/\s/g, "")) report.change("spanStyle");
  const otherAttributes = others.map((attribute) => ` ${attribute.raw}`).join("");
  return `<span${otherAttributes} style=${style.quote}${declarations}${style.quote}>${span.inner}</span>`;
}

function append(span: OpenSpan, text: string, isContent: boolean): void {
  span.inner += text;
  span.hasContent ||= isContent;
}

/** The line with every span cleaned and every empty span removed. */
export function cleanSpans(line: string, report: CleanupReport): string {
  if (!/<\/?span/i.test(line)) return line;
  const open: OpenSpan[] = [{ attributes: "", inner: "", hasContent: false }];
  let last = 0;
  for (const match of line.matchAll(spanTag)) {
    const text = line.slice(last, match.index);
    append(open[open.length - 1], text, text.trim() !== "");
    last = match.index + match[0].length;
    if (match[1] !== undefined) {
      open.push({ attributes: match[1], inner: "", hasContent: false });
    } else if (open.length > 1) {
      const rendered = renderSpan(open.pop()!, report);
      append(open[open.length - 1], rendered, rendered !== "");
    } else {
      append(open[0], match[0], true);
    }
  }
  const rest = line.slice(last);
  append(open[open.length - 1], rest, rest.trim() !== "");
  // A span that never closes is no element: its opening tag stays as text.
  while (open.length > 1) {
    const span = open.pop()!;
    append(open[open.length - 1], `<span${span.attributes}>${span.inner}`, true);
  }
  return open[0].inner;
}

/**
 * When the whole (trimmed) line is one span element with a style attribute:
 * that style text and the span's inner text.
 */
export function soleStyledSpan(trimmed: string): { style: string; inner: string } | undefined {
  if (!/^<span\b/i.test(trimmed)) return undefined;
  let depth = 0;
  let first: RegExpExecArray | undefined;
  for (const match of trimmed.matchAll(spanTag)) {
    first ??= match;
    if (first.index !== 0) return undefined;
    depth += match[1] !== undefined ? 1 : -1;
    if (depth === 0) {
      if (match.index + match[0].length !== trimmed.length) return undefined;
      const style = styleAttribute(first[1])?.style.value;
      return style === undefined ? undefined : { style, inner: trimmed.slice(first[0].length, match.index) };
    }
  }
  return undefined;
}
