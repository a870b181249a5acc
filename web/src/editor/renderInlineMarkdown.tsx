// The small inline Markdown of the read-only view. Output is React elements only: a note's HTML
// never reaches the page as markup, links only to web and mail addresses, and pictures load
// only through noteImageUrl.
import { Fragment, type ReactNode } from "react";
import { sanitizedHighlightColors } from "./highlightStyle";
import { ReadonlyImage } from "./ReadonlyImage";

const leadingHighlightSpan = /^<span\s[^>]*?\bstyle\s*=\s*(?:"([^"]*)"|'([^']*)')[^>]*>(.*?)<\/span\s*>/i;
const inlineForms: readonly { kind: InlineForm; pattern: RegExp }[] = [
  { kind: "image", pattern: /!\[([^\]]*)\]\(\s*<?([^)\s>]*)>?(?:\s+["'][^)]*)?\)/ },
  { kind: "link", pattern: /\[([^\]]*)\]\(([^)]*)\)/ },
  { kind: "code", pattern: /`([^`]*)`/ },
  { kind: "strong", pattern: /\*\*([^*]+)\*\*/ },
  { kind: "struck", pattern: /~~([^~]+)~~/ },
  { kind: "emphasis", pattern: /\*([^*]+)\*/ },
];
const brTag = /<br\s*\/?>/i;
const htmlComment = /<!--[\s\S]*?-->/g;
const webOrMailTarget = /^(?:https?:\/\/|mailto:)/i;

type InlineForm = "image" | "link" | "code" | "strong" | "struck" | "emphasis";

function textWithBreaks(text: string, key: string): ReactNode[] {
  return text
    .replace(htmlComment, "")
    .split(brTag).flatMap((part, index) => (index === 0 ? [part] : [<br key={`${key}-br${index}`} />, part])).filter((part) => part !== "");
}

function earliestForm(text: string) {
  let best: { kind: InlineForm; match: RegExpExecArray } | null = null;
  for (const { kind, pattern } of inlineForms) {
    const match = pattern.exec(text);
    if (match && (!best || match.index < best.match.index)) best = { kind, match };
  }
  return best;
}

function renderForm(kind: InlineForm, match: RegExpExecArray, key: string): ReactNode {
  switch (kind) {
    case "image":
      return <ReadonlyImage key={key} address={match[2]} alt={match[1]} />;
    case "link": {
      const target = match[2].trim();
      if (!webOrMailTarget.test(target)) return <Fragment key={key}>{textWithBreaks(match[0], key)}</Fragment>;
      return (
        <a key={key} href={target} target="_blank" rel="noreferrer">
          {renderInlineMarkdown(match[1])}
        </a>
      );
    }
    case "code":
      return <code key={key}>{match[1]}</code>;
    case "strong":
      return <strong key={key}>{renderInlineMarkdown(match[1])}</strong>;
    case "struck":
      return <del key={key}>{renderInlineMarkdown(match[1])}</del>;
    case "emphasis":
      return <em key={key}>{renderInlineMarkdown(match[1])}</em>;
  }
}

export function renderInlineMarkdown(text: string): ReactNode[] {
  const output: ReactNode[] = [];
  let rest = text;
  // The rest always starts a run (the text's start or just after a form): a highlight span counts
  // only there, and one further on in a text run stays literal text.
  while (rest) {
    const key = `i${output.length}`;
    const span = leadingHighlightSpan.exec(rest);
    if (span) {
      output.push(
        <span key={key} style={sanitizedHighlightColors(span[1] ?? span[2])}>
          {renderInlineMarkdown(span[3])}
        </span>,
      );
      rest = rest.slice(span[0].length);
      continue;
    }
    const form = earliestForm(rest);
    if (!form) {
      output.push(...textWithBreaks(rest, key));
      break;
    }
    output.push(...textWithBreaks(rest.slice(0, form.match.index), key), renderForm(form.kind, form.match, `${key}f`));
    rest = rest.slice(form.match.index + form.match[0].length);
  }
  return output;
}
