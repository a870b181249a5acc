import { FolderOpen, SquarePen } from "lucide-react";
import { useStore } from "zustand";
import type { FileEntry } from "../../data/fileKinds";
import { openDocumentStore } from "../../data/openDocumentStore";
import { EditorToolbar } from "../../editor/EditorToolbar";
import { TextTemplateMenu } from "../../editor/TextTemplateMenu";
import { currentToolbarApi, toolbarTargetStore } from "../../editor/toolbarTarget";
import { revealInFileManager } from "../common/fileActions";
import { hasBlankPendingNote, pendingNoteTitle } from "../common/openRequests";
import { PaperThemeSwitcher } from "../shell/PaperThemeSwitcher";
import { SidebarCollapseButton } from "../shell/SidebarCollapseButton";
import { TypographyMenu } from "../shell/TypographyMenu";
import { shortcutKeys } from "../shell/shortcuts";
import { startWindowDrag } from "../shell/windowDrag";
import { EditorMoreMenu } from "./EditorMoreMenu";
import { editorPaneStore } from "./editorPaneStore";
import { organizeStore, startOrganize } from "./markdownOrganize";
import { MarkdownOrganizeDialog } from "./MarkdownOrganizeDialog";
import { SaveStatusBadge } from "./SaveStatusBadge";
import { createNoteInSelectedFolder } from "./newNote";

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
        title={blankPending ? pendingNoteTitle : `新建文档（${shortcutKeys.newNote}）`}
        disabled={blankPending}
        onClick={() => void createNoteInSelectedFolder()}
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
          title="在文件管理器中打开"
          aria-label="在文件管理器中打开"
          disabled={!file}
          onClick={() => file && void revealInFileManager(file.path, "file")}
        >
          <FolderOpen size={15} aria-hidden />
        </button>
        <EditorMoreMenu file={file} cleanUpBusy={organizing} />
      </div>
      <MarkdownOrganizeDialog />
    </header>
  );
}
