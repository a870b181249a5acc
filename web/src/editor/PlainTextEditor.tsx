import { type ClipboardEvent, type KeyboardEvent, forwardRef, useImperativeHandle, useLayoutEffect, useRef, useState } from "react";
import { flushSync } from "react-dom";
import type { EditorCommandApi } from "./editorCommands";
import { withChangeInFileBreaks, withLineFeeds } from "./lineBreaks";
import { createEditHistory, type HistoryMove } from "./plainTextHistory";
import { piecesInView, placeAreaOver, revealOffset } from "./plainTextLayout";
import { PlainTextMirror } from "./PlainTextMirror";
import { type TextChange, changeBetween, joinPieces, linesPerPiece, pieceAt, pieceStarts, splicePieces, splitIntoPieces, type TextPiece } from "./plainTextPieces";
import { type TextEdit, type TextSelection, applyTextColor, applyTextFormatting, applyTextHeading } from "./textTransforms";

export interface PlainTextEditorApi extends EditorCommandApi {
  focusStart: () => void;
}

interface PlainTextEditorProps {
  value: string;
  readOnly?: boolean;
  autoFocusStart?: boolean;
  searchQuery?: string;
  onChange: (text: string) => void;
}

// The text area holds the pieces in view and this many more on each side; it is refilled when
// the view comes closer than one piece to its edge.
const piecesAround = 2;
const mostPiecesHeld = 12;

interface EditorState {
  pieces: TextPiece[];
  // The file's text, with its own line breaks, as last handed out or taken in.
  fileText: string;
  // Pieces [first, last) are in the text area, which holds `areaText` from `areaStart` on.
  first: number;
  last: number;
  areaStart: number;
  areaText: string;
  // In the whole text: the text area shows the part of it that it holds.
  selection: TextSelection;
  // What the text area was given for `selection`: the same in it means the selection is unchanged.
  shownSelection: TextSelection | null;
  composing: boolean;
  pointerDown: boolean;
}

const textLength = (pieces: readonly TextPiece[]) => pieces.reduce((length, piece) => length + piece.text.length + 1, -1);
const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

function stateFor(fileText: string): EditorState {
  const pieces = splitIntoPieces(withLineFeeds(fileText));
  return { pieces, fileText, first: 0, last: 0, areaStart: 0, areaText: "", selection: { start: 0, end: 0 }, shownSelection: null, composing: false, pointerDown: false };
}

export const PlainTextEditor = forwardRef<PlainTextEditorApi, PlainTextEditorProps>(function PlainTextEditor(
  { value, readOnly = false, autoFocusStart = false, searchQuery = "", onChange },
  ref,
) {
  const areaRef = useRef<HTMLTextAreaElement>(null);
  const mirrorRef = useRef<HTMLDivElement>(null);
  const stateRef = useRef<EditorState | null>(null);
  stateRef.current ??= stateFor(value);
  const state = stateRef.current;
  const [pieces, setPieces] = useState(state.pieces);
  const [held, setHeld] = useState<readonly [number, number]>([0, 0]);
  const historyRef = useRef(createEditHistory());
  const props = useRef({ readOnly, onChange });
  props.current = { readOnly, onChange };

  const holds = (offset: number) => offset >= state.areaStart && offset <= state.areaStart + state.areaText.length;
  const scroller = () => areaRef.current?.closest<HTMLElement>(".editor-document") ?? null;

  // The drawn pieces, when they are the editor's own (a render may still be on its way).
  const drawnPieces = () => {
    const drawn = mirrorRef.current;
    return drawn && drawn.children.length === state.pieces.length ? drawn : null;
  };

  const placeArea = () => {
    const area = areaRef.current;
    const drawn = drawnPieces();
    if (area && drawn) placeAreaOver(area, drawn, state.first, state.last);
  };

  // The text area scrolls sideways itself; the drawn text goes with it.
  const alignMirror = () => {
    const area = areaRef.current;
    if (area && mirrorRef.current) mirrorRef.current.scrollLeft = area.scrollLeft;
  };

  const showSelection = () => {
    const area = areaRef.current;
    if (!area) return;
    const length = state.areaText.length;
    const shown = { start: clamp(state.selection.start - state.areaStart, 0, length), end: clamp(state.selection.end - state.areaStart, 0, length) };
    area.setSelectionRange(shown.start, shown.end);
    state.shownSelection = shown;
  };

  // Fills the text area with pieces [first, last).
  const holdPieces = (first: number, last: number) => {
    const area = areaRef.current;
    state.first = first;
    state.last = last;
    setHeld([first, last]);
    state.areaStart = pieceStarts(state.pieces)[first];
    state.areaText = joinPieces(state.pieces.slice(first, last));
    if (!area) return;
    const view = scroller();
    const kept = view?.scrollTop ?? 0;
    const sideways = area.scrollLeft;
    if (area.value !== state.areaText) area.value = state.areaText;
    area.scrollLeft = sideways;
    alignMirror();
    placeArea();
    showSelection();
    // Only when it moved: setting it stops a smooth scroll (a find's jump) on its way.
    if (view && view.scrollTop !== kept) view.scrollTop = kept;
  };

  const holdAround = (piece: number) => holdPieces(Math.max(0, piece - piecesAround), Math.min(state.pieces.length, piece + piecesAround + 1));

  const holdOffset = (offset: number) => holdAround(pieceAt(pieceStarts(state.pieces), offset));

  const followView = () => {
    if (state.composing || state.pointerDown) return;
    const view = scroller();
    const drawn = drawnPieces();
    if (!view || !drawn) return;
    const [top, bottom] = piecesInView(view, drawn);
    const enough = state.first <= Math.max(0, top - 1) && state.last >= Math.min(state.pieces.length, bottom + 2);
    if (enough && state.last - state.first <= mostPiecesHeld) return;
    // Outside React's events: the drawn text follows in the same frame.
    flushSync(() => holdPieces(Math.max(0, top - piecesAround), Math.min(state.pieces.length, bottom + piecesAround + 1)));
  };

  const reveal = (offset: number) => {
    const view = scroller();
    const drawn = drawnPieces();
    if (view && drawn) revealOffset(view, drawn, state.pieces, offset);
  };

  const handOut = (change: TextChange) => {
    state.fileText = withChangeInFileBreaks(state.fileText, change);
    props.current.onChange(state.fileText);
  };

  // A change the editor makes itself (a command, undo, a key over text beyond the text area):
  // the text area is filled anew around the selection.
  const commit = (change: TextChange, selection: TextSelection, record = true) => {
    if (record) historyRef.current.record(change, selection);
    state.pieces = splicePieces(state.pieces, change).pieces;
    state.selection = selection;
    setPieces(state.pieces);
    holdOffset(selection.end);
    handOut(change);
  };

  const replaceSelection = (text: string) => {
    const { start, end } = state.selection;
    const whole = joinPieces(state.pieces);
    const at = start + text.length;
    commit({ start, removed: whole.slice(start, end), inserted: text }, { start: at, end: at });
    requestAnimationFrame(() => reveal(at));
  };

  // The text area's selection in the whole text. An end the text area could not hold stays
  // where it was while the text area keeps the end it was given.
  const readSelection = () => {
    const area = areaRef.current;
    if (!area) return;
    const shown = state.shownSelection;
    const start = area.selectionStart;
    const end = area.selectionEnd;
    if (shown && start === shown.start && end === shown.end) return;
    const keepStart = shown && start !== end && start === shown.start && !holds(state.selection.start);
    const keepEnd = shown && start !== end && end === shown.end && !holds(state.selection.end);
    state.selection = { start: keepStart ? state.selection.start : state.areaStart + start, end: keepEnd ? state.selection.end : state.areaStart + end };
    state.shownSelection = { start, end };
  };

  const onInput = () => {
    const area = areaRef.current!;
    const inArea = changeBetween(state.areaText, area.value);
    if (!inArea.removed && !inArea.inserted) return;
    const change = { ...inArea, start: inArea.start + state.areaStart };
    const spliced = splicePieces(state.pieces, change);
    state.pieces = spliced.pieces;
    state.last += spliced.count - (spliced.last - spliced.first);
    state.areaText = area.value;
    state.shownSelection = null;
    readSelection();
    historyRef.current.record(change, state.selection);
    setPieces(state.pieces);
    setHeld([state.first, state.last]);
    handOut(change);
    if (!state.composing && state.last - state.first > mostPiecesHeld) holdOffset(state.selection.end);
  };

  const move = (step: HistoryMove | null) => {
    if (!step || props.current.readOnly) return false;
    commit(step.change, step.selection, false);
    requestAnimationFrame(() => reveal(step.selection.end));
    return true;
  };

  const selectAll = () => {
    state.selection = { start: 0, end: textLength(state.pieces) };
    showSelection();
  };

  // Ctrl+Home and Ctrl+End go to the whole text's ends, not the text area's.
  const toEnd = (toStart: boolean, extend: boolean) => {
    const target = toStart ? 0 : textLength(state.pieces);
    state.selection = extend ? { start: state.selection.start, end: target } : { start: target, end: target };
    holdOffset(target);
    const view = scroller();
    if (view) view.scrollTop = toStart ? 0 : view.scrollHeight;
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (["Shift", "Control", "Alt", "Meta"].includes(event.key) || event.nativeEvent.isComposing) return;
    const command = (event.ctrlKey || event.metaKey) && !event.altKey;
    const key = event.key.toLowerCase();
    const handled = () => {
      event.preventDefault();
      return true;
    };
    readSelection();
    if (command && key === "z") return handled() && move(event.shiftKey ? historyRef.current.redo() : historyRef.current.undo());
    if (command && key === "y") return handled() && move(historyRef.current.redo());
    if (command && key === "a") return handled() && selectAll();
    if (command && (event.key === "Home" || event.key === "End")) return handled() && toEnd(event.key === "Home", event.shiftKey);
    // Keys go where the selection is, also after the view moved away from it.
    if (!holds(state.selection.end)) holdOffset(state.selection.end);
    if (holds(state.selection.start) || props.current.readOnly) return;
    // A selection beyond the text area: the editor replaces it.
    if (event.key === "Backspace" || event.key === "Delete") return handled() && replaceSelection("");
    if (event.key === "Enter") return handled() && replaceSelection("\n");
    if (!command && event.key.length === 1) return handled() && replaceSelection(event.key);
  };

  const beyondArea = () => !holds(state.selection.start) || !holds(state.selection.end);

  const selectedText = () => joinPieces(state.pieces).slice(state.selection.start, state.selection.end);

  const onCopy = (event: ClipboardEvent<HTMLTextAreaElement>, cut: boolean) => {
    readSelection();
    if (!beyondArea()) return;
    event.preventDefault();
    event.clipboardData.setData("text/plain", selectedText());
    if (cut && !props.current.readOnly) replaceSelection("");
  };

  // A paste of many lines goes straight into the pieces: in the text area first, all of it would
  // be laid out before the text area gives it up again.
  const onPaste = (event: ClipboardEvent<HTMLTextAreaElement>) => {
    if (props.current.readOnly) return;
    readSelection();
    const text = withLineFeeds(event.clipboardData.getData("text/plain"));
    if (!beyondArea() && text.split("\n", linesPerPiece).length < linesPerPiece) return;
    event.preventDefault();
    replaceSelection(text);
  };

  const selectOnNextFrame = (selection: TextSelection) => {
    requestAnimationFrame(() => {
      const area = areaRef.current;
      if (!area) return;
      area.focus({ preventScroll: true });
      state.selection = selection;
      if (holds(selection.start) && holds(selection.end)) showSelection();
      else holdOffset(selection.end);
    });
  };

  const apply = (edit: (text: string, selection: TextSelection) => TextEdit) => {
    if (props.current.readOnly) return false;
    const whole = joinPieces(state.pieces);
    const result = edit(whole, state.selection);
    commit(changeBetween(whole, result.value), result.selection);
    selectOnNextFrame(result.selection);
    return true;
  };

  useImperativeHandle(ref, () => ({
    rememberSelection: () => {
      readSelection();
      return true;
    },
    insertText: (text) =>
      apply((current, selection) => {
        const at = selection.start + text.length;
        return { value: current.slice(0, selection.start) + text + current.slice(selection.end), selection: { start: at, end: at } };
      }),
    run: (command, argument) => {
      if (command === "undo") return move(historyRef.current.undo());
      if (command === "redo") return move(historyRef.current.redo());
      return apply((text, selection) => applyTextFormatting(text, selection, command, argument));
    },
    heading: (level) => apply((text, selection) => applyTextHeading(text, selection, level)),
    applyColor: (textColor, backgroundColor) => apply((text, selection) => applyTextColor(text, selection, textColor, backgroundColor)),
    focusStart: () => selectOnNextFrame({ start: 0, end: 0 }),
    selectedText: () => {
      readSelection();
      return selectedText();
    },
  }));

  // A text from elsewhere (the disk, another window): the editor starts again from it.
  useLayoutEffect(() => {
    if (value === state.fileText) return;
    const fresh = stateFor(value);
    const length = textLength(fresh.pieces);
    Object.assign(state, { pieces: fresh.pieces, fileText: value, selection: { start: Math.min(state.selection.start, length), end: Math.min(state.selection.end, length) } });
    historyRef.current = createEditHistory();
    setPieces(state.pieces);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [value]);

  // The drawn pieces changed: the text area over them again, or filled first when it is new.
  useLayoutEffect(() => {
    if (state.pieces !== pieces) return;
    if (state.last === 0 || state.last > state.pieces.length || joinPieces(state.pieces.slice(state.first, state.last)) !== state.areaText) {
      holdPieces(0, Math.min(state.pieces.length, piecesAround + 1));
      followView();
    } else placeArea();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [pieces]);

  // Undo from the system (a menu, a key the editor did not see) goes through the editor's history.
  useLayoutEffect(() => {
    const area = areaRef.current!;
    const onBeforeInput = (event: InputEvent) => {
      if (event.inputType !== "historyUndo" && event.inputType !== "historyRedo") return;
      event.preventDefault();
      move(event.inputType === "historyUndo" ? historyRef.current.undo() : historyRef.current.redo());
    };
    area.addEventListener("beforeinput", onBeforeInput);
    return () => area.removeEventListener("beforeinput", onBeforeInput);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useLayoutEffect(() => {
    const view = scroller();
    if (!view) return;
    let frame = 0;
    const onScroll = () => {
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(followView);
    };
    view.addEventListener("scroll", onScroll, { passive: true });
    return () => {
      cancelAnimationFrame(frame);
      view.removeEventListener("scroll", onScroll);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useLayoutEffect(() => {
    if (autoFocusStart && !readOnly) selectOnNextFrame({ start: 0, end: 0 });
    // Only once, after mounting.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  return (
    <div className="plain-text-editor">
      <PlainTextMirror pieces={pieces} held={held} query={searchQuery} mirrorRef={mirrorRef} />
      <textarea
        ref={areaRef}
        className="plain-text-area"
        spellCheck={false}
        readOnly={readOnly}
        onInput={onInput}
        onKeyDown={onKeyDown}
        onCopy={(event) => onCopy(event, false)}
        onCut={(event) => onCopy(event, true)}
        onPaste={onPaste}
        onCompositionStart={() => {
          readSelection();
          if (beyondArea() && !props.current.readOnly) replaceSelection("");
          state.composing = true;
        }}
        onCompositionEnd={() => {
          state.composing = false;
          if (state.last - state.first > mostPiecesHeld) holdOffset(state.selection.end);
        }}
        onPointerDown={() => {
          // A drag that selects keeps its text area; the view is followed once it ends.
          state.pointerDown = true;
          window.addEventListener(
            "pointerup",
            () => {
              state.pointerDown = false;
              readSelection();
              followView();
            },
            { once: true },
          );
        }}
        onBlur={readSelection}
        onKeyUp={readSelection}
        onSelect={readSelection}
        onScroll={(event) => {
          // Its height is its lines': it never scrolls down, the document does.
          event.currentTarget.scrollTop = 0;
          alignMirror();
        }}
      />
    </div>
  );
});
