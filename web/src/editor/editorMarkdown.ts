// How a file's Markdown text is prepared for the WYSIWYG editor and cleaned on its way back out.
import { isBlankLine, isBrOnlyLine, isCodeLikeLine, isFenceLine, needsHardBreak, startsWithDeclarationWord } from "./markdownLines";

// "1/ 准备" means "1. 准备"; the blank after "/" keeps dates and fractions ("6/23 周会", "1/2 cup") as text.
const slashNumbering = /^(\s*)(\d{1,3})\/[ \t]+(?=\S)/;
const emptyHighlightSpan = /<span\s+style=(?:"[^"]*"|'[^']*')\s*>\s*<\/span>/gi;
const inlineCodeSpan = /(`+)[^`]*?\1/g;
const frontMatterBlock = /^---[ \t]*\n(?:[\s\S]*?\n)?---[ \t]*(?:\n|$)(?:[ \t]*\n)*/;

const fixNumbering = (line: string) => line.replace(slashNumbering, "$1$2. ");

function isCodeRun(run: readonly string[]): boolean {
  return run.length >= 2 || startsWithDeclarationWord(run[0]) || /[{}[\]]/.test(run.join("\n"));
}

export interface PreparedMarkdown {
  markdown: string;
  // For each line of `markdown`, the line of the input it stands for (the fence lines put around
  // a code-like run stand for the run's first and last line).
  lineOrigins: number[];
}

export function prepareMarkdownForEditor(text: string): PreparedMarkdown {
  const lines = text.replace(/\r\n/g, "\n").split("\n");
  const output: string[] = [];
  const lineOrigins: number[] = [];
  const push = (line: string, origin: number) => {
    output.push(line);
    lineOrigins.push(origin);
  };
  let insideFence = false;
  for (let index = 0; index < lines.length; index += 1) {
    const line = lines[index];
    if (isFenceLine(line)) {
      insideFence = !insideFence;
      push(line, index);
      continue;
    }
    if (insideFence) {
      push(line, index);
      continue;
    }
    const fixed = fixNumbering(line);
    if (isCodeLikeLine(fixed)) {
      const run = [fixed];
      while (index + run.length < lines.length) {
        const next = lines[index + run.length];
        if (isBlankLine(next) || isFenceLine(next) || !isCodeLikeLine(fixNumbering(next))) break;
        run.push(fixNumbering(next));
      }
      if (isCodeRun(run)) {
        push("```text", index);
        run.forEach((runLine, offset) => push(runLine, index + offset));
        push("```", index + run.length - 1);
        index += run.length - 1;
        continue;
      }
    }
    push(needsHardBreak(fixed) ? `${fixed}  ` : fixed, index);
  }
  return { markdown: output.join("\n"), lineOrigins };
}

// Empty highlight spans go, except inside inline code, where they are the code's own text.
function withoutEmptyHighlightSpans(line: string): string {
  let result = "";
  let last = 0;
  for (const code of line.matchAll(inlineCodeSpan)) {
    result += line.slice(last, code.index).replace(emptyHighlightSpan, "") + code[0];
    last = code.index + code[0].length;
  }
  return result + line.slice(last).replace(emptyHighlightSpan, "");
}

export function cleanEditorMarkdown(text: string): string {
  const output: string[] = [];
  let insideFence = false;
  let blankRun = 0;
  for (const line of text.split("\n")) {
    if (isFenceLine(line)) {
      insideFence = !insideFence;
      blankRun = 0;
      output.push(line);
    } else if (insideFence) {
      output.push(line);
    } else {
      const cleaned = withoutEmptyHighlightSpans(line);
      if (isBlankLine(cleaned) || isBrOnlyLine(cleaned)) {
        blankRun += 1;
        if (blankRun <= 2) output.push("");
      } else {
        blankRun = 0;
        output.push(cleaned);
      }
    }
  }
  return output.join("\n");
}

export interface FrontMatterSplit {
  // The leading front-matter block with the blank lines after it, exactly as in the file ("" when none).
  frontMatter: string;
  body: string;
}

// The editor would read front matter as a rule and a heading, so it stays outside and comes back unchanged.
export function splitFrontMatter(text: string): FrontMatterSplit {
  const normalized = text.replace(/\r\n/g, "\n");
  const match = frontMatterBlock.exec(normalized);
  return match ? { frontMatter: match[0], body: normalized.slice(match[0].length) } : { frontMatter: "", body: normalized };
}
