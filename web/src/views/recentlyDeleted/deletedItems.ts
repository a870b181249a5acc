import type { RecentlyDeletedItem } from "../../data/recentlyDeletedStore";
import type { RootFolderPayload } from "../../data/records";
import { previewLines } from "../../data/sampleAnswers";

// The root an entry came from: by its root id, then by its old path, then by where its trash folder is.
export function resolveDeletedItemRoot<T extends Pick<RootFolderPayload, "id" | "path">>(
  item: Pick<RecentlyDeletedItem, "originalRootFolderId" | "originalPath" | "trashPath">,
  folders: readonly T[],
): T | null {
  return (
    folders.find((root) => item.originalRootFolderId !== undefined && root.id === item.originalRootFolderId) ??
    folders.find((root) => item.originalPath.startsWith(`${root.path}/`)) ??
    folders.find((root) => Boolean(item.trashPath) && item.trashPath.startsWith(`${root.path}/.quillora-trash/`)) ??
    null
  );
}

const lineStartMarks = [/^[ \t]*#{1,6}[ \t]*/gm, /^[ \t]*[-*+][ \t]*\[[ xX]\][ \t]*/gm, /^[ \t]*[-*+][ \t]+/gm, /^[ \t]*>[ \t]?/gm];

// A deleted card's one line: the card shows the body, so the second and third lines win over the title.
export function deletedItemSummary(text: string | null | undefined, fallback = "暂无内容"): string {
  let plain = (text ?? "").replace(/```[\s\S]*?```/g, " ");
  for (const mark of lineStartMarks) plain = plain.replace(mark, "");
  const lines = previewLines(plain);
  if (lines.length >= 2) return lines.slice(1, 3).join(" · ");
  return lines[0] ?? fallback;
}
