import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { repaintCaret } from "./caretPlacement";
import type { EditorCommandApi, EnterEditRequest } from "./editorCommands";
import { openMarkdownSource } from "./markdownSource";
import type { MilkdownEditorHandle } from "./milkdownEditor";
import "./markdownEditor.css";

let libraryLoad: Promise<typeof import("./milkdownEditor")> | null = null;

// The library arrives on demand; asking early (when a Markdown file opens) hides the wait.
export function loadMarkdownEditorLibrary() {
  libraryLoad ??= import("./milkdownEditor");
  return libraryLoad;
}

export interface MarkdownEditorProps {
  value: string;
  // The note's own path, from which its pictures' relative addresses are taken.
  notePath: string;
  readOnly?: boolean;
  autoFocusStart?: boolean;
  // Keys typed for this note before an editor could take them (null: none are held for it).
  takeTypedAhead?: () => string | null;
  // Keys held for this note until its editor takes them, with the caret of an editor of the same
  // note that was replaced (null: the click's place decides); `takeTyped` ends the holding.
  carriedCaret?: () => { position: number | null; takeTyped: () => string } | null;
  // The editor goes away while the user is in it; `caret` is where they were.
  onLeftWhileFocused?: (caret: number) => void;
  initialSelectionCoords?: EnterEditRequest | null;
  onChange: (text: string) => void;
  // The user changed the document; its text follows through onChange after a pause in typing.
  onEdited?: () => void;
  onReady?: (api: EditorCommandApi | null) => void;
  // The first part of the note has painted: a long note goes on loading behind it.
  onShown?: () => void;
  // The whole note has painted.
  onVisualReady?: () => void;
  onInitialSelectionApplied?: () => void;
  // Receives a function that reports an edit the library has not announced yet (before anything
  // reads the note's text), and null when the editor goes away.
  onFlushReady?: (flush: (() => void) | null) => void;
}

const afterTwoFrames = (action: () => void) => requestAnimationFrame(() => requestAnimationFrame(action));

export function MarkdownEditor(props: MarkdownEditorProps) {
  const hostRef = useRef<HTMLDivElement>(null);
  const propsRef = useRef(props);
  propsRef.current = props;
  const readOnlyRef = useRef(props.readOnly ?? false);
  const handleRef = useRef<MilkdownEditorHandle | null>(null);
  const destroyedRef = useRef(false);
  // The value is read once: the pane recreates the editor when it reloads a file.
  const [source] = useState(() => openMarkdownSource(props.value));

  // Once editable: a new note takes the caret and the keys held for it; a click on the read-only
  // view puts it at the clicked words, which may lie in a part of the note that is still loading.
  const placeCaretForEditing = async () => {
    const carried = propsRef.current.carriedCaret?.();
    if (carried && carried.position !== null) {
      // The caret may lie in a part of the note that is still loading.
      await handleRef.current?.loaded;
      if (destroyedRef.current) return;
      return handleRef.current?.focusAt(carried.position, carried.takeTyped());
    }
    // Not created yet: creation places the caret, and the keys stay held till then.
    if (!handleRef.current) return;
    const typedAhead = propsRef.current.takeTypedAhead?.() ?? null;
    // At the end: after the keys that reached the note's text before this editor was built.
    if (propsRef.current.autoFocusStart || typedAhead !== null) return handleRef.current.focusAt(Number.POSITIVE_INFINITY, typedAhead ?? "");
    const request = propsRef.current.initialSelectionCoords;
    if (!request) return;
    await handleRef.current.loaded;
    afterTwoFrames(() => {
      // Gone before the caret came: the keys stay held for this note's next editor.
      const handle = handleRef.current;
      if (destroyedRef.current || !handle) return;
      handle.placeCaret(request);
      const typed = carried?.takeTyped() ?? "";
      const caret = handle.focusedCaret();
      if (typed && caret !== null) handle.focusAt(caret, typed);
      propsRef.current.onInitialSelectionApplied?.();
    });
  };

  useEffect(() => {
    const host = hostRef.current!;
    destroyedRef.current = false;
    let created: Promise<void> | null = null;
    let handle: MilkdownEditorHandle | null = null;
    // Keys typed while editable are reported even when the report comes after editing ended.
    let editedWhileEditable = false;
    const onEdited = () => {
      if (readOnlyRef.current) return;
      editedWhileEditable = true;
      propsRef.current.onEdited?.();
    };
    const report = (markdown: string) => {
      if (destroyedRef.current || !editedWhileEditable) return;
      editedWhileEditable = false;
      propsRef.current.onChange(markdown);
    };
    void (async () => {
      const library = await loadMarkdownEditorLibrary();
      if (destroyedRef.current) return;
      handle = library.createMilkdownEditor({
        host,
        source,
        notePath: propsRef.current.notePath,
        isReadOnly: () => readOnlyRef.current,
        onMarkdownUpdated: report,
        onEdited,
      });
      created = handle.create();
      await created;
      if (destroyedRef.current) return;
      handleRef.current = handle;
      handle.refreshEditable();
      repaintCaret(host);
      afterTwoFrames(() => {
        if (!destroyedRef.current) propsRef.current.onShown?.();
      });
      void handle.loaded.then(() =>
        afterTwoFrames(() => {
          if (!destroyedRef.current) propsRef.current.onVisualReady?.();
        }),
      );
      propsRef.current.onReady?.(handle.api());
      propsRef.current.onFlushReady?.(handle.flushChanges);
      if (readOnlyRef.current) return;
      void placeCaretForEditing();
    })();
    return () => {
      // Keys not reported yet go to the store before the editor goes away.
      handleRef.current?.flushChanges();
      destroyedRef.current = true;
      handleRef.current = null;
      propsRef.current.onReady?.(null);
      propsRef.current.onFlushReady?.(null);
      if (created && handle) {
        const ending = handle;
        void created.then(() => ending.destroy()).catch(() => undefined);
      }
    };
    // Created once per mount; the inputs that may change are read through refs.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // Read while the editor's elements are still in the page: the focus, and with it the caret,
  // leaves with them, before the other clean-up runs.
  useLayoutEffect(
    () => () => {
      const caret = readOnlyRef.current ? null : (handleRef.current?.focusedCaret() ?? null);
      if (caret !== null) propsRef.current.onLeftWhileFocused?.(caret);
    },
    [],
  );

  // A press on this editor while it was being built asks for the caret there, now that it is.
  useEffect(() => {
    if (props.initialSelectionCoords && !readOnlyRef.current && handleRef.current) void placeCaretForEditing();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [props.initialSelectionCoords]);

  useEffect(() => {
    const readOnly = props.readOnly ?? false;
    if (readOnlyRef.current === readOnly) return;
    if (readOnly) handleRef.current?.flushChanges();
    readOnlyRef.current = readOnly;
    handleRef.current?.refreshEditable();
    if (!readOnly) void placeCaretForEditing();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [props.readOnly]);

  return (
    <>
      {source.frontMatter && <pre className="editor-front-matter">{source.frontMatter.trimEnd()}</pre>}
      <div ref={hostRef} className={`milkdown-host${props.readOnly ? " is-readonly" : ""}`} />
    </>
  );
}
