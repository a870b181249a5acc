import { useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import {
  Clipboard,
  Copy,
  ExternalLink,
  FilePlus2,
  FolderInput,
  FolderPlus,
  Pencil,
  Pin,
  PinOff,
  RefreshCw,
  Sparkles,
  Trash2,
  type LucideIcon,
} from "lucide-react";
import { useDismiss } from "../common/useDismiss";
import { shortcutKeys } from "../shell/shortcuts";
import { placeMenu } from "./menuPlacement";

type Handler = () => void;

export interface NodeContextMenuProps {
  x: number;
  y: number;
  onClose: () => void;
  onOpenInFinder?: Handler;
  onCopyPath?: Handler;
  onDuplicate?: Handler;
  onTogglePin?: Handler;
  onRename?: Handler;
  onNewFolder?: Handler;
  onNewFile?: Handler;
  onImportFolder?: Handler;
  onRefresh?: Handler;
  onCleanUp?: Handler;
  onDelete?: Handler;
  newFileDisabled?: boolean;
  newFileDisabledTitle?: string;
  renameLabel?: string;
  deleteLabel?: string;
  pinLabel?: string;
}

interface MenuItem {
  label: string;
  Icon: LucideIcon;
  run: Handler;
  disabled?: boolean;
  title?: string;
  danger?: boolean;
}

function menuItems(props: NodeContextMenuProps): MenuItem[] {
  const { renameLabel = "重命名", deleteLabel = "删除入口", pinLabel = "置顶文件" } = props;
  const items: Array<MenuItem | false | undefined> = [
    props.onOpenInFinder && { label: "在文件管理器中打开", Icon: ExternalLink, run: props.onOpenInFinder },
    props.onCopyPath && { label: "复制路径", Icon: Clipboard, run: props.onCopyPath },
    props.onDuplicate && { label: "复制文件", Icon: Copy, run: props.onDuplicate },
    props.onTogglePin && { label: pinLabel, Icon: pinLabel.startsWith("取消") ? PinOff : Pin, run: props.onTogglePin },
    props.onRename && { label: renameLabel, Icon: Pencil, run: props.onRename, title: shortcutKeys.rename },
    props.onNewFolder && { label: "新建文件夹", Icon: FolderPlus, run: props.onNewFolder },
    props.onNewFile && {
      label: "新建文件",
      Icon: FilePlus2,
      run: props.onNewFile,
      disabled: props.newFileDisabled,
      title: props.newFileDisabled ? props.newFileDisabledTitle : undefined,
    },
    props.onImportFolder && { label: "导入文件夹", Icon: FolderInput, run: props.onImportFolder },
    props.onRefresh && { label: "刷新全部文件", Icon: RefreshCw, run: props.onRefresh },
    props.onCleanUp && { label: "整理 Markdown 格式", Icon: Sparkles, run: props.onCleanUp },
    props.onDelete && {
      label: deleteLabel,
      Icon: Trash2,
      run: props.onDelete,
      danger: true,
      // Only the move to Recently Deleted has a key; removing a root entry has none.
      title: deleteLabel === "移到最近删除" ? shortcutKeys.moveToRecentlyDeleted : undefined,
    },
  ];
  return items.filter((item): item is MenuItem => Boolean(item));
}

export function NodeContextMenu(props: NodeContextMenuProps) {
  const { x, y, onClose } = props;
  const ref = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState({ x, y });
  useDismiss(ref, true, onClose);

  useLayoutEffect(() => {
    const menu = ref.current;
    if (!menu) return;
    const box = menu.getBoundingClientRect();
    setPosition(placeMenu(x, y, box, { width: window.innerWidth, height: window.innerHeight }));
  }, [x, y]);

  return createPortal(
    <div
      ref={ref}
      className="menu-surface node-context-menu"
      role="menu"
      style={{ left: position.x, top: position.y }}
      onContextMenu={(event) => {
        event.preventDefault();
        event.stopPropagation();
      }}
    >
      {menuItems(props).map(({ label, Icon, run, disabled, title, danger }) => (
        <button
          key={label}
          type="button"
          role="menuitem"
          className={`menu-item${danger ? " danger" : ""}`}
          disabled={disabled}
          title={title}
          onClick={() => {
            onClose();
            run();
          }}
        >
          <Icon size={14} aria-hidden />
          <span>{label}</span>
        </button>
      ))}
    </div>,
    document.body,
  );
}

// What a right-click does before a view opens its own menu: no web view menu, no frame handler, no selection.
export function takeContextMenuEvent(event: { preventDefault(): void; stopPropagation(): void }): void {
  event.preventDefault();
  event.stopPropagation();
  window.getSelection()?.removeAllRanges();
}
