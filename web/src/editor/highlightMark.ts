// The editor's one added mark: coloured highlighting, kept in Markdown as an inline HTML span.
import { marksCtx } from "@milkdown/kit/core";
import type { MilkdownPlugin } from "@milkdown/kit/ctx";
import type { RemarkPluginRaw } from "@milkdown/kit/transformer";
import { $markSchema, $remark } from "@milkdown/kit/utils";
import { defaultHighlightBackground, highlightSpanOpenTag } from "./highlightStyle";
import { highlightNodeType, highlightSpanTransform } from "./highlightSpanTransform";

interface HighlightAttrs {
  backgroundColor: string;
  textColor: string | null;
}

function highlightDomStyle({ backgroundColor, textColor }: HighlightAttrs): string {
  return [
    ...(textColor ? [`color: ${textColor}`] : []),
    `background-color: ${backgroundColor}`,
    "border-radius: 0.22em",
    "box-decoration-break: clone",
    "-webkit-box-decoration-break: clone",
    "padding: 0.04em 0.16em",
  ].join("; ");
}

// Pasted web pages set these on ordinary text; none of them colours anything.
const noBackground = /^(?:initial|inherit|unset|revert|revert-layer|transparent|currentcolor|rgba\(\s*0\s*,\s*0\s*,\s*0\s*,\s*0\s*\))$/i;

export const highlightMarkSchema = $markSchema(highlightNodeType, () => ({
  attrs: {
    backgroundColor: { default: defaultHighlightBackground },
    textColor: { default: null },
  },
  inclusive: true,
  parseDOM: [
    {
      tag: "span[style]",
      getAttrs: (dom) => {
        const element = dom as HTMLElement;
        const backgroundColor = element.style.backgroundColor;
        if (!backgroundColor || noBackground.test(backgroundColor)) return false;
        return { backgroundColor, textColor: element.style.color || null };
      },
    },
  ],
  toDOM: (mark) => ["span", { "data-quillora-highlight": "true", style: highlightDomStyle(mark.attrs as HighlightAttrs) }, 0],
  parseMarkdown: {
    match: (node) => node.type === highlightNodeType,
    runner: (state, node, markType) => {
      state.openMark(markType, { backgroundColor: node.backgroundColor, textColor: node.textColor ?? null });
      state.next(node.children);
      state.closeMark(markType);
    },
  },
  toMarkdown: {
    match: (mark) => mark.type.name === highlightNodeType,
    runner: (state, mark) => {
      state.withMark(mark, highlightNodeType, undefined, {
        backgroundColor: mark.attrs.backgroundColor,
        textColor: mark.attrs.textColor,
      });
    },
  },
}));

// Marks earlier in the schema wrap later ones, so a highlight holding bold text prints as one span
// around the bold text instead of being cut in pieces by it.
export const highlightMarkOutermost: MilkdownPlugin = (ctx) => () => {
  ctx.update(marksCtx, (marks) => [...marks.filter(([id]) => id === highlightNodeType), ...marks.filter(([id]) => id !== highlightNodeType)]);
};

// The tree types of the library's remark and of the transform differ only in how loosely they are written.
export const highlightRemarkPlugin = $remark("quillora-highlight-span", () => highlightSpanTransform as unknown as RemarkPluginRaw<unknown>);

interface PhrasingPrinter {
  containerPhrasing: (node: unknown, info: Record<string, unknown>) => string;
}

// Printer rule for "quilloraHighlight" nodes of the Markdown tree.
export function printHighlight(node: { backgroundColor?: unknown; textColor?: unknown }, _parent: unknown, state: PhrasingPrinter, info: Record<string, unknown>): string {
  const content = state.containerPhrasing(node, { ...info, before: ">", after: "<" });
  if (content === "" || content.trim() === "") return content;
  const backgroundColor = typeof node.backgroundColor === "string" ? node.backgroundColor : defaultHighlightBackground;
  const textColor = typeof node.textColor === "string" ? node.textColor : null;
  return `${highlightSpanOpenTag(textColor, backgroundColor)}${content}</span>`;
}

