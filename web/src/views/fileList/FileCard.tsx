import { memo } from "react";
import type { KeyboardEvent, MouseEvent } from "react";
import { Folder, Pin } from "lucide-react";
import { type FileEntry, noteTitle } from "../../data/fileKinds";
import type { FilePreviewPayload } from "../../data/records";
import { endCardDrag, startCardDrag } from "../common/cardDrag";
import { formatCardDateTime, formatRelativeTime } from "./cardTimes";

export type PreviewStatus = "idle" | "loading" | "loaded" | "error";

export interface FileCardProps {
  file: FileEntry;
  preview: FilePreviewPayload | null;
  previewStatus?: PreviewStatus;
  selected: boolean;
  showParentFolder: boolean;
  top: number;
  onOpen: (file: FileEntry) => void;
  onKeyDown: (file: FileEntry, event: KeyboardEvent) => void;
  onContextMenu: (file: FileEntry, event: MouseEvent) => void;
}

function summaryText(file: FileEntry, preview: FilePreviewPayload | null, status: PreviewStatus): string {
  if (file.kind === "image") return "图片文件";
  if (status === "loading") return "加载中…";
  if (status === "error") return "暂无预览";
  return preview?.summary || "暂无预览";
}

export const FileCard = memo(function FileCard({
  file,
  preview,
  previewStatus = "idle",
  selected,
  showParentFolder,
  top,
  onOpen,
  onKeyDown,
  onContextMenu,
}: FileCardProps) {
  return (
    <div
      className={`file-card${selected ? " is-active" : ""}${showParentFolder ? " has-folder" : ""}`}
      role="option"
      aria-selected={selected}
      data-file-id={file.id}
      style={{ top }}
      tabIndex={0}
      draggable
      onDragStart={(event) => startCardDrag(file, event)}
      onDragEnd={endCardDrag}
      onClick={() => onOpen(file)}
      onKeyDown={(event) => onKeyDown(file, event)}
      onMouseDown={(event) => {
        if (event.button === 2) window.getSelection()?.removeAllRanges();
      }}
      onContextMenu={(event) => onContextMenu(file, event)}
    >
      <div className="file-card-title">
        <span className="file-card-name">{noteTitle(file.name)}</span>
        {file.pinned && (
          <span className="file-card-pin" title="置顶文件">
            <Pin size={11} aria-hidden />
          </span>
        )}
      </div>
      <p className="file-card-summary">{summaryText(file, preview, previewStatus)}</p>
      <div className="file-card-footer">
        <span
          className="file-card-time"
          title={`创建：${formatCardDateTime(file.createdAt)}\n修改：${formatCardDateTime(file.updatedAt)}`}
        >
          改 {formatRelativeTime(file.updatedAt ?? file.createdAt)}
        </span>
        <span className="file-card-extension">{file.extension.toUpperCase()}</span>
        <span className="file-card-editable">{file.editable ? "可编辑" : "只读"}</span>
      </div>
      {showParentFolder && file.parentFolderName && (
        <div className="file-card-folder" title={file.parentFolderPath}>
          <Folder size={11} aria-hidden />
          <span>{file.parentFolderName}</span>
        </div>
      )}
    </div>
  );
});
