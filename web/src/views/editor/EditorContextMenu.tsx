import { useEffect, useRef } from "react";
import { createPortal } from "react-dom";
import { showToast } from "../shell/toast";
import { openLinkAddress } from "./documentLinks";
import { revealInFileManager } from "../common/fileActions";

export interface EditorContextMenuState {
  x: number;
  y: number;
  selectedText: string;
  linkAddress: string | null;
}

interface EditorContextMenuProps extends EditorContextMenuState {
  fileText: string;
  filePath: string;
  onClose: () => void;
}

const menuWidth = 150;

async function copy(text: string, done: string) {
  if (!text) return showToast("没有可复制的内容");
  try {
    await navigator.clipboard.writeText(text);
    showToast(done);
  } catch {
    showToast("复制失败");
  }
}

export function EditorContextMenu({ x, y, selectedText, linkAddress, fileText, filePath, onClose }: EditorContextMenuProps) {
  const menuRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      if (!menuRef.current?.contains(event.target as Node)) onClose();
    };
    window.addEventListener("mousedown", onPress, true);
    window.addEventListener("scroll", onClose, true);
    window.addEventListener("blur", onClose);
    return () => {
      window.removeEventListener("mousedown", onPress, true);
      window.removeEventListener("scroll", onClose, true);
      window.removeEventListener("blur", onClose);
    };
  }, [onClose]);

  const item = (label: string, action: () => unknown, disabled = false) => (
    <button
      type="button"
      role="menuitem"
      disabled={disabled}
      onClick={() => {
        onClose();
        void action();
      }}
    >
      {label}
    </button>
  );

  return createPortal(
    <div ref={menuRef} className="menu-surface editor-context-menu" role="menu" style={{ left: Math.min(x, window.innerWidth - menuWidth - 8), top: y, width: menuWidth }}>
      {linkAddress !== null && (
        <>
          {item("打开链接", () => openLinkAddress(linkAddress))}
          {item("复制链接", () => copy(linkAddress, "已复制链接"))}
          <hr />
        </>
      )}
      {item("复制选中内容", () => copy(selectedText, "已复制选中内容"), !selectedText)}
      {item("复制全文", () => copy(fileText, "已复制全文"))}
      {item("复制文件路径", () => copy(filePath, "已复制文件路径"))}
      {item("在文件管理器中打开", () => revealInFileManager(filePath, "file"))}
    </div>,
    document.body,
  );
}

