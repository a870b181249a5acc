export type NodeNameKind = "file" | "directory";

// The error text for a typed name, or "" when it is acceptable.
export function validateNodeName(typed: string): string {
  const name = typed.trim();
  if (!name) return "名称不能为空";
  if (name.includes("/") || name.includes("\\")) return "名称不能包含路径分隔符";
  if (name === "." || name === "..") return "名称不能为 . 或 ..";
  return "";
}

// What the rename field selects when it opens: a file's name up to its extension.
export function renameSelectionRange(name: string, kind: NodeNameKind): [number, number] {
  if (kind === "directory") return [0, name.length];
  const dot = name.lastIndexOf(".");
  return [0, dot > 0 ? dot : name.length];
}
