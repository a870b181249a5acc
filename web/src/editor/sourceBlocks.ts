// Ties the editor's document to the note as opened: which lines of the file each top-level node
// was read from, so that a save writes the untouched ones back as they were (see markdownSource).
import type { Root } from "mdast";
import type { Node } from "@milkdown/kit/prose/model";
import { type EditorBlock, type MarkdownSource, type SourceBlock, composeMarkdown } from "./markdownSource";

export interface SourceBlocks {
  // A run of whole blocks of the editor's Markdown, in order, with the nodes the editor read from it.
  addSlice: (markdown: string, nodes: readonly Node[]) => void;
  // The file's text for the document: untouched blocks as opened, the rest in the editor's Markdown.
  fileText: (doc: Node) => string;
}

interface Slice {
  markdown: string;
  firstLine: number;
  nodes: readonly Node[];
}

export function sourceBlocks(source: MarkdownSource, parseTree: (markdown: string) => Root, nodeMarkdown: (node: Node) => string): SourceBlocks {
  const slices: Slice[] = [];
  let nextLine = 0;
  let original: SourceBlock[] | null = null;
  // Nodes are immutable and an edit keeps the untouched ones: each is printed once.
  const printed = new WeakMap<Node, string>();
  const markdownOf = (node: Node) => {
    let markdown = printed.get(node);
    if (markdown === undefined) printed.set(node, (markdown = nodeMarkdown(node)));
    return markdown;
  };
  const sourceLine = (sliceLine: number, slice: Slice) => source.editorLineOrigins[slice.firstLine + sliceLine - 1];
  // A block that runs to the end of the text (an unclosed fence) ends at the start of the line after.
  const lastLineOf = (child: Root["children"][number]) => {
    const { start, end } = child.position!;
    return end.column === 1 && end.line > start.line ? end.line - 1 : end.line;
  };

  // The parser gives one node per top-level block, none for a definition; should it not, the
  // slice counts as one block, written anew whenever the document changes.
  const blocksOf = (slice: Slice): SourceBlock[] => {
    const children = parseTree(slice.markdown).children.filter((child) => child.position);
    const shown = children.filter((child) => child.type !== "definition");
    const { nodes } = slice;
    // A text with no block but definitions reads as one empty paragraph, which holds nothing to keep.
    if (shown.length !== nodes.length && shown.length > 0) {
      const firstLine = children[0].position!.start.line;
      const lastLine = lastLineOf(children[children.length - 1]);
      const markdown = nodes.map(markdownOf).join("\n");
      return [{ firstLine: sourceLine(firstLine, slice), lastLine: sourceLine(lastLine, slice), type: "", markdown }];
    }
    let nodeIndex = 0;
    return children.map((child) => {
      const node = child.type === "definition" ? null : nodes[nodeIndex++];
      return {
        firstLine: sourceLine(child.position!.start.line, slice),
        lastLine: sourceLine(lastLineOf(child), slice),
        type: node?.type.name ?? child.type,
        markdown: node ? markdownOf(node) : null,
      };
    });
  };

  return {
    addSlice: (markdown, nodes) => {
      slices.push({ markdown, firstLine: nextLine, nodes });
      nextLine += markdown.split("\n").length - 1;
    },
    fileText: (doc) => {
      original ??= slices.flatMap(blocksOf);
      const current: EditorBlock[] = [];
      doc.forEach((node) => current.push({ type: node.type.name, markdown: markdownOf(node) }));
      return composeMarkdown(source, original, current);
    },
  };
}
