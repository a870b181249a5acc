// The document holds its top-level blocks in runs of up to `blocksPerGroup`, each drawn as a plain
// wrapper element. Without them every key makes the browser walk all blocks of a long note to lay
// it out again; with them it walks the runs and the blocks of one run, and the runs out of view
// are neither painted nor hit-tested (see the stylesheet). The runs are invisible: they take no
// space, are never printed to Markdown, and the keys that join blocks join across them.
import type { MilkdownPlugin } from "@milkdown/kit/ctx";
import { Fragment, type Node, type NodeType, type Schema, Slice } from "@milkdown/kit/prose/model";
import { type Command, type EditorState, Plugin, PluginKey, type Transaction } from "@milkdown/kit/prose/state";
import { Decoration, DecorationSet, type EditorView } from "@milkdown/kit/prose/view";
import { $node, $prose } from "@milkdown/kit/utils";

export const blockGroupName = "block_group";
const blocksPerGroup = 64;

const isGroup = (node: Node) => node.type.name === blockGroupName;

// The column the stylesheet sets by default, in characters of the body's size.
const estimatedLineChars = 46;
const wideCharacter = /[\u1100-\u115f\u2e80-\ua4cf\uac00-\ud7a3\uf900-\ufaff\ufe30-\ufe4f\uff00-\uff60\uffe0-\uffe6]/g;

// About how many lines a run shows, for the height it is given before it was ever drawn: each
// text block's characters over the default column, full-width ones counting twice as wide.
function estimatedLines(group: Node): number {
  let lines = 0;
  group.descendants((node) => {
    if (!node.isTextblock) return true;
    const { textContent } = node;
    const width = textContent.length + (textContent.match(wideCharacter)?.length ?? 0);
    lines += Math.max(1, Math.ceil(width / (2 * estimatedLineChars)));
    return false;
  });
  return lines;
}

// The document's top-level blocks, in order, whether or not they sit in groups.
export function topBlocks(doc: Node | Fragment): Node[] {
  const blocks: Node[] = [];
  doc.forEach((child) => {
    if (isGroup(child)) child.forEach((block) => blocks.push(block));
    else blocks.push(child);
  });
  return blocks;
}

// A document of the given blocks, grouped as the parser groups them.
export function documentOf(docType: NodeType, blocks: readonly Node[]): Node {
  const group = docType.schema.nodes[blockGroupName];
  const groups: Node[] = [];
  for (let start = 0; start < blocks.length; start += blocksPerGroup) groups.push(group.create(null, blocks.slice(start, start + blocksPerGroup)));
  return docType.create(null, groups);
}

const blockGroupSchema = $node(blockGroupName, () => ({
  content: "block+",
  toDOM: (node) => ["div", { class: "editor-block-group", style: `--group-lines: ${estimatedLines(node)}` }, 0],
  // Never read from Markdown: the document's own parser makes the groups.
  parseMarkdown: { match: () => false, runner: () => undefined },
  toMarkdown: { match: (node) => isGroup(node), runner: (state, node) => void state.next(node.content) },
}));

// Replaces the library's document node, whose content is the blocks themselves.
const groupedDocSchema = $node("doc", () => ({
  content: `${blockGroupName}+`,
  parseMarkdown: {
    match: ({ type }) => type === "root",
    runner: (state, node, type) => {
      const group = type.schema.nodes[blockGroupName];
      let closedGroups = 0;
      state.openNode(type).openNode(group);
      for (const child of node.children ?? []) {
        // A new group only once the last one is full: so only the last can stay empty (after
        // definitions, which make no block).
        if ((state.top()?.content.length ?? 0) >= blocksPerGroup) {
          state.closeNode().openNode(group);
          closedGroups += 1;
        }
        state.next(child);
      }
      // An empty document keeps its group, which is then filled with an empty paragraph.
      if (closedGroups > 0 && state.top()?.content.length === 0) state.close();
    },
  },
  toMarkdown: {
    match: (node) => node.type.name === "doc",
    runner: (state, node) => {
      state.openNode("root");
      // The last empty paragraph is the typing area the editor keeps after a closing block, not
      // content (as in the library's own document node).
      const blocks = topBlocks(node);
      const last = blocks[blocks.length - 1];
      if (last?.type.name === "paragraph" && last.content.size === 0) blocks.pop();
      state.next(Fragment.from(blocks));
    },
  },
}));

// The groups between the two ends of a range, joined into one: no command then meets a group edge
// inside the range (wrapping the selection in a list, for one). Kept out of the undo history,
// which has nothing to show for it.
function joinGroupsBetween(tr: Transaction, from: number, to: number): Transaction {
  const [first, last] = groupSpan(tr.doc, from, to);
  for (let index = last; index > first; index -= 1) {
    let boundary = 0;
    for (let before = 0; before < index; before += 1) boundary += tr.doc.child(before).nodeSize;
    tr.join(boundary);
  }
  return tr.setMeta("addToHistory", false);
}

// The indexes of the first and last group a range touches (a position between groups touches the
// one after it at the start of the range, the one before it at the end).
function groupSpan(doc: Node, from: number, to: number): [number, number] {
  const $to = doc.resolve(to);
  return [doc.resolve(from).index(0), $to.depth > 0 ? $to.index(0) : $to.index(0) - 1];
}

function spansGroups(doc: Node, from: number, to: number): boolean {
  const [first, last] = groupSpan(doc, from, to);
  return last > first;
}

// Whether nothing of its group lies before (side -1) or after (side 1) the position.
function atGroupEdge($pos: ReturnType<Node["resolve"]>, side: -1 | 1): boolean {
  if ($pos.depth < 1) return false;
  for (let depth = 1; depth < $pos.depth; depth += 1) {
    if ($pos.index(depth) !== (side < 0 ? 0 : $pos.node(depth).childCount - 1)) return false;
  }
  return $pos.parentOffset === (side < 0 ? 0 : $pos.parent.content.size);
}

// A shortcut that may wrap or lift the selected blocks (a list, a quote, a heading), or Tab in a
// list; not copying, selecting, undoing or searching, which change no blocks.
const mayRestructure = (event: KeyboardEvent) =>
  event.key === "Tab" || ((event.ctrlKey || event.metaKey || event.altKey) && event.key.length === 1 && !/^[acfvxyz]$/i.test(event.key));

// The range a key about to run may join blocks across, or null when it cannot cross a group edge.
// Typing over or deleting a selection needs no help: replacing a range joins what is left of it.
function rangeAcrossGroups(state: EditorState, event: KeyboardEvent): [number, number] | null {
  const { $from, $to, from, to, empty } = state.selection;
  const { key } = event;
  if (!empty) return mayRestructure(event) && spansGroups(state.doc, from, to) ? [from, to] : null;
  if (key === "Backspace" && atGroupEdge($from, -1) && $from.index(0) > 0) return [$from.before(1) - 1, $from.pos];
  if (key === "Delete" && atGroupEdge($to, 1) && $to.index(0) < state.doc.childCount - 1) return [$to.pos, $to.after(1) + 1];
  return null;
}

// Before a key runs, the groups it could reach across are joined, so the library's own handling of
// the key (joining two paragraphs, lifting a list item, wrapping the selection) sees the blocks as
// neighbours, as they look. Returns false: the key itself is left to the editor.
export function joinGroupsForKey(view: EditorView, event: KeyboardEvent): boolean {
  if (view.composing) return false;
  const range = rangeAcrossGroups(view.state, event);
  if (range) view.dispatch(joinGroupsBetween(view.state.tr, ...range));
  return false;
}

// The same for a command from the toolbar, on the selection it is about to act on.
export const joinGroupsInSelection: Command = (state, dispatch) => {
  const { from, to } = state.selection;
  if (!spansGroups(state.doc, from, to)) return false;
  dispatch?.(joinGroupsBetween(state.tr, from, to));
  return true;
};

// The library prints copied blocks as a document of them, which holds groups, not blocks.
export function groupedSlice(slice: Slice, schema: Schema): Slice {
  const group = schema.nodes[blockGroupName];
  if (!group.validContent(slice.content)) return slice;
  return new Slice(Fragment.from(group.create(null, slice.content)), slice.openStart + 1, slice.openEnd + 1);
}

// Blocks with a space above them. Two runs are laid out apart, so that space no longer collapses
// with the one below the last block of the run before: the stylesheet has that block give its own
// up, in a run marked here. The run holding the caret is marked too, and never skipped: the keys
// going into a freshly drawn note must not meet a run the browser has not laid out yet.
const spacedAbove = new Set(["heading", "hr", "code_block", "table"]);

function runMarks(doc: Node, caretRun: number): DecorationSet {
  const marks: Decoration[] = [];
  doc.forEach((group, position, index) => {
    const next = index + 1 < doc.childCount ? doc.child(index + 1).firstChild : null;
    const classes = [next && spacedAbove.has(next.type.name) ? "is-before-spaced" : "", index === caretRun ? "has-caret" : ""].filter(Boolean);
    if (classes.length > 0) marks.push(Decoration.node(position, position + group.nodeSize, { class: classes.join(" ") }));
  });
  return DecorationSet.create(doc, marks);
}

const runMarking = $prose(() => {
  let marked: { doc: Node; caretRun: number; marks: DecorationSet } | null = null;
  return new Plugin({
    key: new PluginKey("QUILLORA_RUN_MARKS"),
    props: {
      decorations: ({ doc, selection }) => {
        const caretRun = selection.$head.index(0);
        if (marked?.doc !== doc || marked.caretRun !== caretRun) marked = { doc, caretRun, marks: runMarks(doc, caretRun) };
        return marked.marks;
      },
    },
  });
});

export const blockGroups: MilkdownPlugin[] = [blockGroupSchema, groupedDocSchema, runMarking].flat();
