// Turns <span style="…background-color:…">…</span> runs of inline HTML in the parsed Markdown tree
// into "quilloraHighlight" nodes, so the editor can show them as a mark.
import { highlightColorsOf, spanStyleOf } from "./highlightStyle";

export interface MarkdownTreeNode {
  type: string;
  value?: string;
  children?: MarkdownTreeNode[];
  [key: string]: unknown;
}

export const highlightNodeType = "quilloraHighlight";

const closingSpan = /^<\/span\s*>$/i;

function highlightOpening(node: MarkdownTreeNode) {
  if (node.type !== "html" || !/^<span/i.test(node.value ?? "")) return null;
  const style = spanStyleOf(node.value ?? "");
  return style === null ? null : highlightColorsOf(style);
}

const isClosingSpan = (node: MarkdownTreeNode) => node.type === "html" && closingSpan.test((node.value ?? "").trim());

function transformChildren(children: MarkdownTreeNode[]): MarkdownTreeNode[] {
  const result: MarkdownTreeNode[] = [];
  for (let index = 0; index < children.length; index += 1) {
    const node = children[index];
    const colors = highlightOpening(node);
    if (colors) {
      // Highlights do not nest: the first closing tag ends the run.
      let end = index + 1;
      while (end < children.length && !isClosingSpan(children[end])) end += 1;
      if (end < children.length && end > index + 1) {
        result.push({ type: highlightNodeType, ...colors, children: children.slice(index + 1, end) });
        index = end;
        continue;
      }
    }
    result.push(node);
  }
  return result;
}

export function transformHighlightSpans(node: MarkdownTreeNode): void {
  if (!node.children) return;
  for (const child of node.children) transformHighlightSpans(child);
  node.children = transformChildren(node.children);
}

// The remark plugin: a transformer that runs after parsing, before the editor's document is built.
export function highlightSpanTransform() {
  return (tree: MarkdownTreeNode) => transformHighlightSpans(tree);
}
