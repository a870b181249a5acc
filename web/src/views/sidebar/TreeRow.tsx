import { memo } from "react";
import type { KeyboardEvent, MouseEvent } from "react";
import { ChevronDown, ChevronRight, Ellipsis, File, FileCode2, FileImage, Folder, FolderOpen } from "lucide-react";
import { fileExtension } from "../../data/fileKinds";
import type { FileTreeNode } from "../../data/records";
import { useFolderDropTarget } from "../common/cardDrag";

const imageExtensions = new Set(["png", "jpg", "jpeg", "webp", "gif", "svg"]);
const plainExtensions = new Set(["md", "markdown", "txt"]);

function FileIcon({ name }: { name: string }) {
  const extension = fileExtension(name);
  const Icon = imageExtensions.has(extension) ? FileImage : plainExtensions.has(extension) ? File : FileCode2;
  return <Icon size={14} className="tree-file-icon" aria-hidden />;
}

interface TreeRowProps {
  node: FileTreeNode;
  rootId: string;
  depth: number;
  active: boolean;
  expanded: boolean;
  count: number;
  top: number;
  onClick: (node: FileTreeNode) => void;
  onKeyDown: (node: FileTreeNode, event: KeyboardEvent) => void;
  onMenu: (node: FileTreeNode, event: MouseEvent) => void;
}

export const TreeRow = memo(function TreeRow({ node, rootId, depth, active, expanded, count, top, onClick, onKeyDown, onMenu }: TreeRowProps) {
  const isDirectory = node.kind === "directory";
  const indent = (isDirectory ? 10 : 27) + 14 * depth;
  const { isDropTarget, dropProps } = useFolderDropTarget(rootId, node);
  return (
    <div
      className={`tree-row ${isDirectory ? "tree-directory" : "tree-file"}${active ? " is-active" : ""}${isDropTarget ? " is-drop-target" : ""}`}
      style={{ top, paddingLeft: indent }}
      onContextMenu={(event) => onMenu(node, event)}
      {...(isDirectory && dropProps)}
    >
      <button
        type="button"
        className="tree-row-main"
        title={isDirectory ? undefined : node.path}
        aria-expanded={isDirectory ? expanded : undefined}
        onClick={() => onClick(node)}
        onKeyDown={(event) => onKeyDown(node, event)}
      >
        {isDirectory && (expanded ? <ChevronDown size={13} aria-hidden /> : <ChevronRight size={13} aria-hidden />)}
        {isDirectory ? (
          expanded ? (
            <FolderOpen size={14} className="folder-icon" aria-hidden />
          ) : (
            <Folder size={14} className="folder-icon" aria-hidden />
          )
        ) : (
          <FileIcon name={node.name} />
        )}
        <span className="tree-row-name">{node.name}</span>
      </button>
      {isDirectory && (
        <>
          <button
            type="button"
            className="tiny-icon-button row-more"
            title="文件夹菜单"
            aria-label="文件夹菜单"
            onClick={(event) => onMenu(node, event)}
          >
            <Ellipsis size={14} aria-hidden />
          </button>
          <em className="sidebar-count">{count}</em>
        </>
      )}
    </div>
  );
});
