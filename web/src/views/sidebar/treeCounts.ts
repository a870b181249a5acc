import type { FileTreeNode } from "../../data/records";
import { viewableFileCounts } from "./treeRows";

const countsCache = new WeakMap<readonly FileTreeNode[], ReturnType<typeof viewableFileCounts>>();

// Counted once per tree version: every row of the tree reads from the same table.
export function cachedFileCounts(tree: readonly FileTreeNode[]) {
  let counts = countsCache.get(tree);
  if (!counts) {
    counts = viewableFileCounts(tree);
    countsCache.set(tree, counts);
  }
  return counts;
}
