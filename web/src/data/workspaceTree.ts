// Pure lookups and edits on the workspace's roots and trees. Every edit returns new lists and
// nodes along the changed branch; untouched branches are shared.
import type { FileTreeNode, RootFolderPayload } from "./records";

// A root as the workspace holds it. `loadError` is set when its folder could not be read
// (an unmounted disk, say): the root stays listed, with an empty tree, and is saved back unchanged.
export interface WorkspaceFolder extends RootFolderPayload {
  tree: FileTreeNode[];
  loadError: string | null;
}

export function workspaceFolder(root: RootFolderPayload, tree: FileTreeNode[], loadError: string | null = null): WorkspaceFolder {
  return { ...root, tree, loadError };
}

export const ALL_FILES_ID = "all";
export const RECENTLY_DELETED_ID = "recently-deleted";

// No id, "all" and the Recently Deleted view all mean "the workspace as a whole".
export function isWorkspaceWideId(id: string | null | undefined): boolean {
  return !id || id === ALL_FILES_ID || id === RECENTLY_DELETED_ID;
}

export function isSameOrInside(path: string, container: string): boolean {
  return path === container || path.startsWith(`${container}/`);
}

// Depth first in tree order; the first node that `matches`.
export function findNodeWhere(
  nodes: readonly FileTreeNode[],
  matches: (node: FileTreeNode) => boolean,
): FileTreeNode | null {
  for (const node of nodes) {
    if (matches(node)) return node;
    const found = node.children ? findNodeWhere(node.children, matches) : null;
    if (found) return found;
  }
  return null;
}

export function findNode(nodes: readonly FileTreeNode[], key: string): FileTreeNode | null {
  return findNodeWhere(nodes, (node) => node.id === key || node.path === key);
}

export function findNodeByPath(nodes: readonly FileTreeNode[], path: string): FileTreeNode | null {
  return findNodeWhere(nodes, (node) => node.path === path);
}

// The directory that directly holds the node with this id; null at the top level or when absent.
export function findParentDirectory(nodes: readonly FileTreeNode[], id: string): FileTreeNode | null {
  for (const node of nodes) {
    if (!node.children) continue;
    if (node.children.some((child) => child.id === id)) return node;
    const found = findParentDirectory(node.children, id);
    if (found) return found;
  }
  return null;
}

export function findRootFor<T extends WorkspaceFolder>(folders: readonly T[], id: string | null | undefined): T | null {
  if (isWorkspaceWideId(id)) return folders[0] ?? null;
  const key = id as string;
  return (
    folders.find((root) => root.id === key || root.path === key) ??
    folders.find((root) => findNode(root.tree, key) !== null) ??
    null
  );
}

// Where new items go for the selection `id`: the directory with that id, else the root with that
// id, else the first root's top level. `directory` is null for a root's top level.
export function newItemTarget<T extends WorkspaceFolder>(
  folders: readonly T[],
  id: string | null | undefined,
): { root: T; directory: FileTreeNode | null } | null {
  if (!isWorkspaceWideId(id)) {
    for (const root of folders) {
      if (root.id === id) return { root, directory: null };
      const directory = findNodeWhere(root.tree, (node) => node.kind === "directory" && node.id === id);
      if (directory) return { root, directory };
    }
  }
  return folders[0] ? { root: folders[0], directory: null } : null;
}

export function targetFolderPath(folders: readonly WorkspaceFolder[], id: string | null | undefined): string | null {
  const target = newItemTarget(folders, id);
  return target ? (target.directory?.path ?? target.root.path) : null;
}

export function filePathsIn(node: FileTreeNode): string[] {
  if (node.kind === "file") return [node.path];
  return (node.children ?? []).flatMap(filePathsIn);
}

export function applyPinFlags(nodes: readonly FileTreeNode[], pins: ReadonlySet<string>): FileTreeNode[] {
  return nodes.map((node) =>
    node.kind === "file"
      ? { ...node, pinned: pins.has(node.path) }
      : { ...node, children: node.children ? applyPinFlags(node.children, pins) : node.children },
  );
}

// Applies `update` to every node that `matches`; branches without a match keep their identity.
export function mapNodes(
  nodes: FileTreeNode[],
  matches: (node: FileTreeNode) => boolean,
  update: (node: FileTreeNode) => FileTreeNode,
): FileTreeNode[] {
  let changed = false;
  const next = nodes.map((node) => {
    let result = matches(node) ? update(node) : node;
    if (result.children) {
      const children = mapNodes(result.children, matches, update);
      if (children !== result.children) result = { ...result, children };
    }
    if (result !== node) changed = true;
    return result;
  });
  return changed ? next : nodes;
}

export function removeNodesWithId(nodes: FileTreeNode[], id: string): FileTreeNode[] {
  let changed = false;
  const next: FileTreeNode[] = [];
  for (const node of nodes) {
    if (node.id === id) {
      changed = true;
      continue;
    }
    const children = node.children ? removeNodesWithId(node.children, id) : node.children;
    if (children !== node.children) changed = true;
    next.push(children === node.children ? node : { ...node, children });
  }
  return changed ? next : nodes;
}

// Puts `node` first among the children of directory `parentId`, or first at the top level when
// there is no such directory.
export function insertAtFront(nodes: FileTreeNode[], parentId: string | null, node: FileTreeNode): FileTreeNode[] {
  const parent = parentId
    ? findNodeWhere(nodes, (candidate) => candidate.kind === "directory" && candidate.id === parentId)
    : null;
  if (!parent) return [node, ...nodes];
  let placed = false;
  return mapNodes(
    nodes,
    (candidate) => !placed && candidate === parent,
    (directory) => {
      placed = true;
      return { ...directory, children: [node, ...(directory.children ?? [])] };
    },
  );
}

// Puts `node` directly after its sibling `siblingId`, wherever that sibling is.
export function insertAfterSibling(nodes: FileTreeNode[], siblingId: string, node: FileTreeNode): FileTreeNode[] {
  const index = nodes.findIndex((candidate) => candidate.id === siblingId);
  if (index >= 0) return [...nodes.slice(0, index + 1), node, ...nodes.slice(index + 1)];
  let changed = false;
  const next = nodes.map((candidate) => {
    if (changed || !candidate.children) return candidate;
    const children = insertAfterSibling(candidate.children, siblingId, node);
    if (children === candidate.children) return candidate;
    changed = true;
    return { ...candidate, children };
  });
  return changed ? next : nodes;
}

// The node renamed, with its own path and every path below it rebuilt from the names.
export function renamedSubtree(node: FileTreeNode, name: string, parentPath: string): FileTreeNode {
  const path = `${parentPath}/${name}`;
  return {
    ...node,
    name,
    path,
    children: node.children ? node.children.map((child) => renamedSubtree(child, child.name, path)) : node.children,
  };
}

export function parentPathOf(path: string): string {
  return path.slice(0, path.lastIndexOf("/"));
}

// A path at or below `oldPath` moved to lie at or below `newPath`; other paths unchanged.
export function relocatedPath(path: string, oldPath: string, newPath: string): string {
  return isSameOrInside(path, oldPath) ? newPath + path.slice(oldPath.length) : path;
}
