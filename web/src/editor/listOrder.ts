// Keeps the numbers of ordered list items current, as the library's own plugin does, but only in
// the top-level blocks an edit touched: the library's walks the whole note after every key.
import { bulletListSchema, listItemSchema, orderedListSchema } from "@milkdown/kit/preset/commonmark";
import type { Node } from "@milkdown/kit/prose/model";
import { Plugin, PluginKey, type Transaction } from "@milkdown/kit/prose/state";
import { $prose } from "@milkdown/kit/utils";
import { blockGroupName } from "./blockGroups";

// The start of each top-level block of `doc` that the ranges `[from, to]` reach.
function touchedBlockStarts(doc: Node, ranges: readonly (readonly [number, number])[]): number[] {
  const starts: number[] = [];
  doc.forEach((child, childStart) => {
    const isGroup = child.type.name === blockGroupName;
    const visit = (block: Node, blockStart: number) => {
      const blockEnd = blockStart + block.nodeSize;
      if (ranges.some(([from, to]) => from <= blockEnd && to >= blockStart)) starts.push(blockStart);
    };
    if (!isGroup) return visit(child, childStart);
    if (ranges.some(([from, to]) => from <= childStart + child.nodeSize && to >= childStart)) child.forEach((block, offset) => visit(block, childStart + 1 + offset));
  });
  return starts;
}

// Where the transactions' changes ended up in the last one's document.
function changedRanges(transactions: readonly Transaction[]): [number, number][] {
  const ranges: [number, number][] = [];
  transactions.forEach((tr, index) => {
    const later = transactions.slice(index + 1);
    tr.mapping.maps.forEach((map, step) => {
      map.forEach((_oldStart, _oldEnd, newStart, newEnd) => {
        let from = tr.mapping.slice(step + 1).map(newStart, -1);
        let to = tr.mapping.slice(step + 1).map(newEnd, 1);
        for (const next of later) {
          from = next.mapping.map(from, -1);
          to = next.mapping.map(to, 1);
        }
        ranges.push([from, to]);
      });
    });
  });
  return ranges;
}

export const listOrder = $prose((ctx) => {
  return new Plugin({
    key: new PluginKey("QUILLORA_LIST_ORDER"),
    appendTransaction: (transactions, _oldState, newState) => {
      if (!newState.selection || transactions.some((tr) => tr.getMeta("addToHistory") === false || !tr.isGeneric)) return null;
      const orderedList = orderedListSchema.type(ctx);
      const bulletList = bulletListSchema.type(ctx);
      const listItem = listItemSchema.type(ctx);
      const { tr } = newState;
      const label = (attrs: Node["attrs"], index: number, order: number) => (attrs.label === `${index + order}.` ? null : { ...attrs, label: `${index + order}.` });
      for (const blockStart of touchedBlockStarts(newState.doc, changedRanges(transactions))) {
        const block = newState.doc.nodeAt(blockStart)!;
        const visit = (node: Node, pos: number, parent: Node | null, index: number) => {
          if (node.type === bulletList && node.maybeChild(0)?.type === listItem && node.maybeChild(0)?.attrs.listType === "ordered") {
            // A bullet list whose first item was made ordered becomes an ordered list.
            tr.setNodeMarkup(pos, orderedList, { spread: true });
            node.forEach((child, offset, childIndex) => {
              const attrs = child.type === listItem ? label(child.attrs, childIndex, 1) : null;
              if (attrs) tr.setNodeMarkup(pos + 1 + offset, undefined, attrs);
            });
          } else if (node.type === listItem && parent?.type === orderedList) {
            const ordered = node.attrs.listType === "ordered" ? node.attrs : { ...node.attrs, listType: "ordered" };
            const attrs = label(ordered, index, parent.attrs.order ?? 1) ?? (ordered === node.attrs ? null : ordered);
            if (attrs) tr.setNodeMarkup(pos, undefined, attrs);
          }
        };
        visit(block, blockStart, null, 0);
        block.descendants((node, offset, parent, index) => visit(node, blockStart + 1 + offset, parent, index));
      }
      return tr.docChanged ? tr.setMeta("addToHistory", false) : null;
    },
  });
});
