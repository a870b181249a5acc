import { SquarePen } from "lucide-react";
import { useStore } from "zustand";
import { openDocumentStore } from "../../data/openDocumentStore";
import { workspaceStore } from "../../data/workspaceStore";
import { hasBlankPendingNote, pendingNoteTitle, requestOpenFileById } from "../common/openRequests";
import { PaperThemeSwitcher } from "../shell/PaperThemeSwitcher";
import { SidebarCollapseButton } from "../shell/SidebarCollapseButton";
import { showToast } from "../shell/toast";
import { TypographyMenu } from "../shell/TypographyMenu";
import { startWindowDrag } from "../shell/windowDrag";

async function createNote() {
  const id = await workspaceStore
    .getState()
    .createMockDocument(workspaceStore.getState().activeFolderId)
    .catch(() => null);
  if (!id) return;
  await requestOpenFileById(id);
  showToast("已新建 Markdown 笔记");
}

export function EditorHeader() {
  const blankPending = useStore(openDocumentStore, (state) => hasBlankPendingNote(state));
  return (
    <header className="editor-header" onPointerDownCapture={startWindowDrag}>
      <SidebarCollapseButton />
      <button
        type="button"
        className="icon-button"
        aria-label="新建文档"
        title={blankPending ? pendingNoteTitle : "新建文档"}
        disabled={blankPending}
        onClick={() => void createNote()}
      >
        <SquarePen size={15} aria-hidden />
      </button>
      <div className="editor-actions">
        <TypographyMenu />
        <PaperThemeSwitcher />
      </div>
    </header>
  );
}
