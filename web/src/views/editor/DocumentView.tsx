import { type RefObject, useCallback, useState } from "react";
import { useStore } from "zustand";
import type { FileEntry } from "../../data/fileKinds";
import { openDocumentStore } from "../../data/openDocumentStore";
import type { ReadonlyEntry } from "../../data/readonlyReaderStore";
import { MarkdownEditor } from "../../editor/MarkdownEditor";
import { PlainTextEditor, type PlainTextEditorApi } from "../../editor/PlainTextEditor";
import { ReadonlyChunkViewer } from "../../editor/ReadonlyChunkViewer";
import { toolbarTargetStore } from "../../editor/toolbarTarget";
import { documentFindStore } from "../documentFind/documentFindStore";
import { enterEditingFromReadonly } from "./documentLifecycle";
import { applyEdit } from "./documentScroll";
import { editorPaneStore } from "./editorPaneStore";
import { ImagePreview } from "./ImagePreview";
import type { DocumentView as DocumentViewKind } from "./openFile";
import { carriedCaretFor, carryCaret } from "./caretCarry";
import { takeHeldKeysFor } from "./typeAhead";
import { registerEditHandOver } from "../../data/editHandOver";

interface DocumentViewProps {
  file: FileEntry;
  view: DocumentViewKind;
  entry: ReadonlyEntry | undefined;
  editable: boolean;
  // Why an editable kind of file is shown read-only.
  readonlyReason?: string;
  beingEdited: boolean;
  areaRef: RefObject<HTMLElement | null>;
}

function MarkdownEditorView({ file, beingEdited, areaRef }: Pick<DocumentViewProps, "file" | "beingEdited" | "areaRef">) {
  const value = useStore(openDocumentStore, (state) => state.contents[file.id] ?? "");
  const pending = useStore(openDocumentStore, (state) => state.pendingEmptyFile?.id === file.id);
  const request = useStore(editorPaneStore, (state) => state.enterEditRequest);
  // A long note shows its first part while the rest loads; the pane counts it ready when all of it is in.
  const [shown, setShown] = useState(false);
  const visuallyReady = useStore(editorPaneStore, (state) => state.visuallyReadyFileId === file.id);
  // The disk version this editor was built from: keys it reports after the store took a newer
  // one are saved over that one only after it was backed up, and the editor that shows the newer
  // one (built meanwhile, without them) is built anew from them.
  const [builtOnRevision] = useState(() => openDocumentStore.getState().diskRevisions[file.id] ?? 0);
  const onChange = useCallback(
    (text: string) => {
      const documents = openDocumentStore.getState();
      if ((documents.diskRevisions[file.id] ?? 0) !== builtOnRevision) documents.keepEditsOverDiskVersion(file.id, file.path, text);
      else applyEdit(areaRef.current, file.id, text);
    },
    [areaRef, file.id, file.path, builtOnRevision],
  );
  const loadingState = !shown ? " is-preparing" : visuallyReady ? "" : " is-loading-rest";
  return (
    <div className={`markdown-editor-frame${loadingState}`}>
      {!shown && <p className="document-loading">正在加载文档…</p>}
      <MarkdownEditor
        value={value}
        notePath={file.path}
        readOnly={!beingEdited}
        autoFocusStart={pending}
        takeTypedAhead={() => takeHeldKeysFor(file.id)}
        carriedCaret={() => carriedCaretFor(file.id)}
        onLeftWhileFocused={(caret) => {
          // Only when a newer version of this same note replaces the editor.
          const documents = openDocumentStore.getState();
          if (documents.activeFileId === file.id && (documents.diskRevisions[file.id] ?? 0) !== builtOnRevision) carryCaret(file.id, caret);
        }}
        initialSelectionCoords={request}
        onChange={onChange}
        onEdited={() => openDocumentStore.getState().markEdited(file.id)}
        onReady={(api) => toolbarTargetStore.getState().setDocumentApi(api)}
        onShown={() => setShown(true)}
        onVisualReady={() => editorPaneStore.getState().setVisuallyReadyFileId(file.id)}
        onInitialSelectionApplied={() => editorPaneStore.getState().setEnterEditRequest(null)}
        onFlushReady={registerEditHandOver}
      />
    </div>
  );
}

function PlainTextView({ file, beingEdited, areaRef }: Pick<DocumentViewProps, "file" | "beingEdited" | "areaRef">) {
  const value = useStore(openDocumentStore, (state) => state.contents[file.id] ?? "");
  const pending = useStore(openDocumentStore, (state) => state.pendingEmptyFile?.id === file.id);
  const findQuery = useStore(documentFindStore, (state) => state.query);
  // The editor's handle changes with its read-only state: the toolbar always takes the latest.
  const publishApi = useCallback((api: PlainTextEditorApi | null) => toolbarTargetStore.getState().setDocumentApi(api), []);
  return (
    <PlainTextEditor
      ref={publishApi}
      value={value}
      readOnly={!beingEdited}
      autoFocusStart={pending}
      searchQuery={findQuery}
      onChange={(text) => applyEdit(areaRef.current, file.id, text)}
    />
  );
}

function ImageView({ file }: { file: FileEntry }) {
  const src = useStore(openDocumentStore, (state) => state.contents[file.id] ?? "");
  return <ImagePreview src={src} name={file.name} />;
}

export function DocumentView({ file, view, entry, editable, readonlyReason, beingEdited, areaRef }: DocumentViewProps) {
  // The Markdown editor reads its text once: a text taken anew from the disk makes a new one.
  const diskRevision = useStore(openDocumentStore, (state) => state.diskRevisions[file.id] ?? 0);
  switch (view) {
    case "image":
      return <ImageView file={file} />;
    case "markdown-editor":
      return <MarkdownEditorView key={`${file.id}:${diskRevision}`} file={file} beingEdited={beingEdited} areaRef={areaRef} />;
    case "plain-text-editor":
      return <PlainTextView key={file.id} file={file} beingEdited={beingEdited} areaRef={areaRef} />;
    case "readonly":
      return (
        <ReadonlyChunkViewer
          file={file}
          entry={entry}
          editable={editable}
          readonlyReason={readonlyReason}
          onEnterEdit={(request) => void enterEditingFromReadonly(file, request)}
        />
      );
  }
}
