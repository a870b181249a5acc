import { isViewableFile } from "../../data/fileKinds";
import type { FileTreeNode } from "../../data/records";
import { zhCollator } from "../fileList/sortFileEntries";

// One level of a tree as the sidebar lists it: folders first, then pinned files, then by name;
// files the lists cannot show are left out.
export function orderTreeNodes(nodes: readonly FileTreeNode[]): FileTreeNode[] {
  const rank = (node: FileTreeNode) => (node.kind === "directory" ? 0 : node.pinned ? 1 : 2);
  return nodes
    .filter((node) => node.kind === "directory" || isViewableFile(node.name))
    .sort((a, b) => rank(a) - rank(b) || zhCollator.compare(a.name, b.name));
}

// Trees are replaced, never changed in place, so a level's order holds as long as its list does.
const orderedLevels = new WeakMap<readonly FileTreeNode[], FileTreeNode[]>();

function orderedLevel(nodes: readonly FileTreeNode[]): FileTreeNode[] {
  let ordered = orderedLevels.get(nodes);
  if (!ordered) {
    ordered = orderTreeNodes(nodes);
    orderedLevels.set(nodes, ordered);
  }
  return ordered;
}

// Viewable files at all levels below each directory, by directory id, and the total for the tree.
export function viewableFileCounts(nodes: readonly FileTreeNode[]): { byDirectory: Map<string, number>; total: number } {
  const byDirectory = new Map<string, number>();
  const count = (children: readonly FileTreeNode[]): number => {
    let sum = 0;
    for (const node of children) {
      if (node.kind === "directory") {
        const inside = count(node.children ?? []);
        byDirectory.set(node.id, inside);
        sum += inside;
      } else if (isViewableFile(node.name)) {
        sum += 1;
      }
    }
    return sum;
  };
  return { byDirectory, total: count(nodes) };
}

export interface TreeRow {
  node: FileTreeNode;
  depth: number;
}

// The rows an expanded tree shows, top to bottom, so that a long tree can be drawn in slices.
export function visibleTreeRows(nodes: readonly FileTreeNode[], expandedIds: ReadonlySet<string>): TreeRow[] {
  const rows: TreeRow[] = [];
  const walk = (level: readonly FileTreeNode[], depth: number) => {
    for (const node of orderedLevel(level)) {
      rows.push({ node, depth });
      if (node.kind === "directory" && expandedIds.has(node.id)) walk(node.children ?? [], depth + 1);
    }
  };
  walk(nodes, 0);
  return rows;
}
