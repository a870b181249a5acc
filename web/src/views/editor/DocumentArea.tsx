import { type MouseEvent, useCallback, useMemo, useRef, useState } from "react";
import { flushSync } from "react-dom";
import { useStore } from "zustand";
import type { FileEntry } from "../../data/fileKinds";
import { formatDateTime } from "../../data/fileNaming";
import { openDocumentStore } from "../../data/openDocumentStore";
import { enterEditRequestFromClick } from "../../editor/enterEditRequest";
import { toolbarTargetStore } from "../../editor/toolbarTarget";
import { holdKeysUntilCaret } from "./caretCarry";
import { useDocumentFind } from "../documentFind/useDocumentFind";
import { useDocumentLifecycle, useHoverPrefetch } from "./documentLifecycle";
import { handleDocumentLinkClick, linkAddressAt } from "./documentLinks";
import { useDocumentScroll } from "./documentScroll";
import { DocumentView } from "./DocumentView";
import { EditorContextMenu, type EditorContextMenuState } from "./EditorContextMenu";
import { EditorEmptyState } from "./EditorEmptyState";
import { editorPaneStore } from "./editorPaneStore";
import { documentViewOf, isPlainTextGroup, readonlyReasonOf, useEditableHere, useLineTooLongToEdit, useReaderEntry, useTextLoaded } from "./openFile";

const isBeingBuilt = (target: EventTarget | null) => target instanceof Element && target.closest(".markdown-editor-frame.is-preparing") !== null;

export function DocumentArea({ file }: { file: FileEntry | null }) {
  const areaRef = useRef<HTMLDivElement>(null);
  const entry = useReaderEntry(file);
  const sizeAllowsEditing = useEditableHere(file, entry);
  const lineTooLong = useLineTooLongToEdit(file);
  const editable = sizeAllowsEditing && !lineTooLong;
  const readonlyReason = file ? readonlyReasonOf(file, entry, editable, lineTooLong) : undefined;
  const loaded = useTextLoaded(file);
  const { beingEdited } = useDocumentLifecycle(file, editable);
  const visuallyReady = useStore(editorPaneStore, (state) => file !== null && state.visuallyReadyFileId === file.id);
  const view = file ? documentViewOf(file, editable, loaded) : null;
  const wholeTextShown = view === "plain-text-editor" || (view === "markdown-editor" && visuallyReady);
  const shownAt = useMemo(() => Date.now(), [file?.id, file?.updatedAt]); // eslint-disable-line react-hooks/exhaustive-deps
  const scroll = useDocumentScroll({ areaRef, file, entry, beingEdited, wholeTextShown });
  const hover = useHoverPrefetch(file, editable, shownAt);
  const [menu, setMenu] = useState<EditorContextMenuState | null>(null);
  const closeMenu = useCallback(() => setMenu(null), []);
  const text = useStore(openDocumentStore, (state) => (file ? state.contents[file.id] : undefined));
  useDocumentFind({ openFileId: file?.id ?? null, loaded, visuallyReady: view !== "markdown-editor" || visuallyReady, text });

  if (!file || !view) {
    return (
      <div className="editor-document">
        <EditorEmptyState />
      </div>
    );
  }

  // A press on a loaded editor that is not being edited switches to editing before the press
  // reaches the editor, so the editor's own handling of it places the caret. A press on a link
  // does not: its click opens the link.
  const onMouseDownCapture = (event: MouseEvent) => {
    if (view === "markdown-editor" && editable && isBeingBuilt(event.target)) {
      // A new editor of the note is being built (another program's version came in): the keys
      // that follow the press are held, and go in where it was once that editor is there. The
      // press may also be the one that enters editing: that editor then opens for writing.
      event.preventDefault();
      holdKeysUntilCaret(file.id);
      flushSync(() => {
        editorPaneStore.getState().setEditingFileId(file.id);
        editorPaneStore.getState().setEnterEditRequest(enterEditRequestFromClick(event));
      });
      return;
    }
    if (!editable || beingEdited || (view !== "markdown-editor" && view !== "plain-text-editor")) return;
    if (linkAddressAt(event.target) !== null) return;
    flushSync(() => {
      editorPaneStore.getState().setEditingFileId(file.id);
      if (view === "markdown-editor") editorPaneStore.getState().setEnterEditRequest(null);
    });
  };

  const onContextMenu = (event: MouseEvent) => {
    event.preventDefault();
    // The frame clears the selection on a right-click; the menu needs it first.
    event.stopPropagation();
    // The plain-text editor draws only part of a long file in its text area: it knows the rest.
    const editorSelection = view === "plain-text-editor" ? toolbarTargetStore.getState().documentApi?.selectedText?.() : undefined;
    const selectedText = editorSelection ?? window.getSelection()?.toString() ?? "";
    setMenu({ x: event.clientX, y: event.clientY, selectedText, linkAddress: linkAddressAt(event.target) });
  };

  const createdAt = formatDateTime(file.createdAt ?? file.updatedAt ?? new Date().toISOString());
  return (
    <div
      ref={areaRef}
      className={`editor-document${isPlainTextGroup(file) ? " is-plain-text" : ""}`}
      onScroll={scroll.onScroll}
      onWheel={scroll.onWheel}
      onTouchMove={scroll.onTouchMove}
      onPointerDown={scroll.onPointerDown}
      onPointerEnter={hover.onPointerEnter}
      onPointerLeave={hover.onPointerLeave}
      onClickCapture={(event) => handleDocumentLinkClick(event, beingEdited)}
      onContextMenu={onContextMenu}
    >
      <div className="document-created-at">{createdAt}</div>
      {view === "image" ? (
        <DocumentView file={file} view={view} entry={entry} editable={editable} readonlyReason={readonlyReason} beingEdited={beingEdited} areaRef={areaRef} />
      ) : (
        <div className={`paper editor-paper${beingEdited ? " is-editing" : ""}`} onMouseDownCapture={onMouseDownCapture}>
          <DocumentView file={file} view={view} entry={entry} editable={editable} readonlyReason={readonlyReason} beingEdited={beingEdited} areaRef={areaRef} />
        </div>
      )}
      {menu && (
        <EditorContextMenu
          {...menu}
          fileText={openDocumentStore.getState().contents[file.id] ?? ""}
          filePath={file.path}
          onClose={closeMenu}
        />
      )}
    </div>
  );
}
