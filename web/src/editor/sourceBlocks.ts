// Ties the editor's document to the note as opened: which lines of the file each top-level node
// was read from, so that a save writes the untouched ones back as they were (see markdownSource).
import type { Root } from "mdast";
import type { Node } from "@milkdown/kit/prose/model";
import { topBlocks } from "./blockGroups";
import { type EditorBlock, type MarkdownSource, type SourceBlock, composeMarkdown } from "./markdownSource";

export interface SourceBlocks {
  // Every tree the editor's parser reads, before the library's own changes to it: the top-level
  // blocks of the next slice are taken from it rather than parsed again.
  readTree: (markdown: string, tree: Root) => void;
  // A run of whole blocks of the editor's Markdown, in order, with the nodes the editor read from it.
  addSlice: (markdown: string, nodes: readonly Node[]) => void;
  // The nodes the document holds for nodes added with a slice, once the editor's own fixes ran on
  // them (a table without body rows gets an empty one): no edit, they stand for the blocks as read.
  adoptNodes: (read: readonly Node[], held: readonly Node[]) => void;
  // The file's text for the document: untouched blocks as opened, the rest in the editor's Markdown.
  // While slices are still to come, the document holds the slices added so far and the lines
  // after them go back as opened.
  fileText: (doc: Node) => string;
}

// A top-level block of a parsed text: its first and last line (1-based) and whether it is a definition.
interface OutlineEntry {
  firstLine: number;
  lastLine: number;
  definition: boolean;
}

interface Slice {
  markdown: string;
  firstLine: number;
  nodes: readonly Node[];
  outline?: OutlineEntry[];
}

// A block that runs to the end of the text (an unclosed fence) ends at the start of the line after.
function outlineOf(tree: Root): OutlineEntry[] {
  return tree.children.flatMap((child) => {
    if (!child.position) return [];
    const { start, end } = child.position;
    const lastLine = end.column === 1 && end.line > start.line ? end.line - 1 : end.line;
    return [{ firstLine: start.line, lastLine, definition: child.type === "definition" }];
  });
}

// `parseTree` gives the Markdown tree of a text, `readBlocks` the editor's blocks of a text of the
// file, `nodeMarkdown` the editor's Markdown of a block.
export function sourceBlocks(
  source: MarkdownSource,
  parseTree: (markdown: string) => Root,
  readBlocks: (fileText: string) => readonly Node[],
  nodeMarkdown: (node: Node) => string,
): SourceBlocks {
  // The blocks of the slices added so far, described as each comes in (loading gives way to
  // keys) rather than all at the first report after an edit.
  const original: SourceBlock[] = [];
  let nextLine = 0;
  let lastRead: { markdown: string; outline: OutlineEntry[] } | null = null;
  // Nodes are immutable and an edit keeps the untouched ones: each is described once.
  const described = new WeakMap<Node, EditorBlock>();
  const blockOf = (node: Node): EditorBlock => {
    let block = described.get(node);
    if (!block) {
      let markdown: string | undefined;
      const readsAs = (text: string) => {
        const read = readBlocks(text);
        return read.length === 1 && read[0].eq(node);
      };
      block = { type: node.type.name, key: JSON.stringify(node.toJSON()), markdown: () => (markdown ??= nodeMarkdown(node)), readsAs };
      described.set(node, block);
    }
    return block;
  };
  const sourceLine = (sliceLine: number, slice: Slice) => source.editorLineOrigins[slice.firstLine + sliceLine - 1];

  // The parser gives one node per top-level block, none for a definition; should it not, the
  // slice counts as one block, written anew whenever the document changes.
  const blocksOf = (slice: Slice): SourceBlock[] => {
    const children = slice.outline ?? outlineOf(parseTree(slice.markdown));
    const shown = children.filter((child) => !child.definition);
    const { nodes } = slice;
    // A text with no block but definitions reads as one empty paragraph, which holds nothing to keep.
    if (shown.length !== nodes.length && shown.length > 0) {
      const { firstLine } = children[0];
      const { lastLine } = children[children.length - 1];
      const whole: EditorBlock = {
        type: "",
        key: JSON.stringify(nodes.map((node) => node.toJSON())),
        markdown: () => nodes.map((node) => blockOf(node).markdown()).join("\n"),
        readsAs: () => false,
      };
      return [{ firstLine: sourceLine(firstLine, slice), lastLine: sourceLine(lastLine, slice), type: "", node: whole }];
    }
    let nodeIndex = 0;
    return children.map((child) => {
      const node = child.definition ? null : nodes[nodeIndex++];
      return {
        firstLine: sourceLine(child.firstLine, slice),
        lastLine: sourceLine(child.lastLine, slice),
        type: node?.type.name ?? "definition",
        node: node ? blockOf(node) : null,
      };
    });
  };

  return {
    readTree: (markdown, tree) => {
      lastRead = { markdown, outline: outlineOf(tree) };
    },
    addSlice: (markdown, nodes) => {
      const outline = lastRead?.markdown === markdown ? lastRead.outline : undefined;
      original.push(...blocksOf({ markdown, firstLine: nextLine, nodes, outline }));
      nextLine += markdown.split("\n").length - 1;
    },
    adoptNodes: (read, held) => {
      if (read.length !== held.length) return;
      read.forEach((node, index) => {
        if (held[index] !== node) described.set(held[index], blockOf(node));
      });
    },
    fileText: (doc) => {
      const current = topBlocks(doc).map(blockOf);
      return composeMarkdown(source, original, current);
    },
  };
}
