import { Ellipsis, FolderOpen, SquarePen } from "lucide-react";
import { useStore } from "zustand";
import type { FileEntry } from "../../data/fileKinds";
import { openDocumentStore } from "../../data/openDocumentStore";
import { workspaceStore } from "../../data/workspaceStore";
import { EditorToolbar } from "../../editor/EditorToolbar";
import { TextTemplateMenu } from "../../editor/TextTemplateMenu";
import { currentToolbarApi, toolbarTargetStore } from "../../editor/toolbarTarget";
import { hasBlankPendingNote, pendingNoteTitle, requestOpenFileById } from "../common/openRequests";
import { PaperThemeSwitcher } from "../shell/PaperThemeSwitcher";
import { SidebarCollapseButton } from "../shell/SidebarCollapseButton";
import { showToast } from "../shell/toast";
import { TypographyMenu } from "../shell/TypographyMenu";
import { startWindowDrag } from "../shell/windowDrag";
import { editorPaneStore } from "./editorPaneStore";
import { organizeStore, startOrganize } from "./markdownOrganize";
import { MarkdownOrganizeDialog } from "./MarkdownOrganizeDialog";
import { revealFile } from "./revealFile";
import { SaveStatusBadge } from "./SaveStatusBadge";
import { holdKeysFor, holdKeysForNewNote, takeHeldKeys } from "./typeAhead";

async function createNote() {
  holdKeysForNewNote();
  const id = await workspaceStore
    .getState()
    .createMockDocument(workspaceStore.getState().activeFolderId)
    .catch(() => null);
  if (!id) {
    takeHeldKeys();
    return;
  }
  const opened = await requestOpenFileById(id);
  const pending = openDocumentStore.getState().pendingEmptyFile;
  holdKeysFor({ id, path: pending?.id === id ? pending.path : id });
  if (opened) showToast("已新建 Markdown 笔记");
}

export function EditorHeader({ file }: { file: FileEntry | null }) {
  const blankPending = useStore(openDocumentStore, (state) => hasBlankPendingNote(state));
  const editing = useStore(editorPaneStore, (state) => file !== null && file.editable && state.editingFileId === file.id);
  const toolbarApi = useStore(toolbarTargetStore, currentToolbarApi);
  const organizing = useStore(organizeStore, (state) => state.busy);

  const insertTemplate = (content: string) => {
    const api = toolbarTargetStore.getState().documentApi;
    if (!api) return false;
    return file?.kind === "markdown" && api.insertMarkdown ? api.insertMarkdown(content) : api.insertText(content);
  };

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
      <EditorToolbar api={toolbarApi} disabled={!editing} />
      <div className="editor-actions">
        <TextTemplateMenu editing={editing} insertIntoDocument={insertTemplate} />
        {file?.editable && <SaveStatusBadge />}
        <button
          type="button"
          className="organize-button"
          title="整理当前 Markdown 格式，不改写正文内容"
          aria-label="整理当前 Markdown"
          disabled={!file || file.kind !== "markdown" || organizing}
          onClick={() => file && void startOrganize(file)}
        >
          整理
        </button>
        <TypographyMenu />
        <PaperThemeSwitcher />
        <button
          type="button"
          className="icon-button"
          title="在访达中打开（Mock）"
          aria-label="在访达中打开"
          disabled={!file}
          onClick={() => file && void revealFile(file.path, file.name)}
        >
          <FolderOpen size={15} aria-hidden />
        </button>
        <button type="button" className="icon-button" title="更多" aria-label="更多">
          <Ellipsis size={15} aria-hidden />
        </button>
      </div>
      <MarkdownOrganizeDialog />
    </header>
  );
}
