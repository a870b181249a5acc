import type { MouseEvent } from "react";
import type { FileEntry } from "../data/fileKinds";
import type { ReadonlyEntry } from "../data/readonlyReaderStore";
import type { EnterEditRequest } from "./editorCommands";
import { enterEditRequestFromClick } from "./enterEditRequest";
import { MarkdownReadonlyView } from "./MarkdownReadonlyView";
import "./readonlyViews.css";

interface ReadonlyChunkViewerProps {
  file: Pick<FileEntry, "kind" | "extension" | "path">;
  entry: ReadonlyEntry | undefined;
  editable: boolean;
  // Why the file cannot be edited here although its kind could be (too large for a whole read).
  readonlyReason?: string;
  onEnterEdit: (request: EnterEditRequest) => void;
}

const interactiveSelector = "button, a, input, textarea, select";

function FactsLine({ file, entry, editable, readonlyReason }: Pick<ReadonlyChunkViewerProps, "file" | "entry" | "editable" | "readonlyReason">) {
  const size = entry?.sizeBytes ? `${Math.ceil(entry.sizeBytes / 1024)} KB` : null;
  return (
    <div className="readonly-facts">
      <span>{file.extension.toUpperCase()}</span>
      <span>{editable ? "点击正文编辑" : "只读预览"}</span>
      {size && <span>{size}</span>}
      {readonlyReason && <span>{readonlyReason}</span>}
    </div>
  );
}

function ChunkText({ file, entry }: Pick<ReadonlyChunkViewerProps, "file" | "entry">) {
  if (!entry || entry.mode === "readonly-loading") return <p className="readonly-status">正在加载…</p>;
  if (entry.mode === "error") return <p className="readonly-status is-error">{entry.error || "读取失败"}</p>;
  const text = entry.readonlyChunks.map((chunk) => chunk.text).join("");
  if (file.kind === "markdown") return <MarkdownReadonlyView markdown={text} notePath={file.path} />;
  return <pre className="readonly-plain-text">{text || "暂无内容"}</pre>;
}

export function ReadonlyChunkViewer({ file, entry, editable, readonlyReason, onEnterEdit }: ReadonlyChunkViewerProps) {
  const onClick = (event: MouseEvent<HTMLElement>) => {
    if (!editable) return;
    if (event.target instanceof Element && event.target.closest(interactiveSelector)) return;
    onEnterEdit(enterEditRequestFromClick(event));
  };
  return (
    <article className={`readonly-chunk-viewer${editable ? " is-editable" : ""}`} onClick={onClick}>
      {(file.kind !== "markdown" || readonlyReason) && <FactsLine file={file} entry={entry} editable={editable} readonlyReason={readonlyReason} />}
      <ChunkText file={file} entry={entry} />
    </article>
  );
}
