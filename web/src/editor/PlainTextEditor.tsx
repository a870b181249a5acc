import { forwardRef, useCallback, useImperativeHandle, useLayoutEffect, useMemo, useRef } from "react";
import type { EditorCommandApi } from "./editorCommands";
import { withFileLineBreaks, withLineFeeds } from "./lineBreaks";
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

// Case-insensitive, left to right, not overlapping.
export function findQueryRanges(text: string, query: string): TextSelection[] {
  const needle = query.trim().toLocaleLowerCase();
  if (!needle) return [];
  const haystack = text.toLocaleLowerCase();
  const ranges: TextSelection[] = [];
  for (let at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.length)) {
    ranges.push({ start: at, end: at + needle.length });
  }
  return ranges;
}

function MirrorText({ text, query }: { text: string; query: string }) {
  const parts = useMemo(() => {
    const output: (string | JSX.Element)[] = [];
    let last = 0;
    for (const range of findQueryRanges(text, query)) {
      output.push(text.slice(last, range.start), <mark key={range.start}>{text.slice(range.start, range.end)}</mark>);
      last = range.end;
    }
    output.push(text.slice(last), "\n");
    return output;
  }, [text, query]);
  return (
    <pre className="plain-text-mirror" aria-hidden="true">
      {parts}
    </pre>
  );
}

export const PlainTextEditor = forwardRef<PlainTextEditorApi, PlainTextEditorProps>(function PlainTextEditor(
  { value, readOnly = false, autoFocusStart = false, searchQuery = "", onChange },
  ref,
) {
  const areaRef = useRef<HTMLTextAreaElement>(null);
  const selectionRef = useRef<TextSelection | null>(null);
  const valueRef = useRef(value);
  valueRef.current = value;
  // The text area's own form of the text; selections and edits are in it.
  const shown = useMemo(() => withLineFeeds(value), [value]);
  const change = useCallback((edited: string) => onChange(withFileLineBreaks(valueRef.current, edited)), [onChange]);

  // The text area grows to its content and never scrolls itself: the document area does.
  const measure = useCallback(() => {
    const area = areaRef.current;
    if (!area) return;
    const scroller = area.closest(".editor-document");
    const kept = scroller?.scrollTop ?? 0;
    area.style.height = "auto";
    area.style.height = `${area.scrollHeight}px`;
    area.scrollTop = 0;
    if (scroller) scroller.scrollTop = Math.min(kept, scroller.scrollHeight - scroller.clientHeight);
  }, []);

  const alignMirror = useCallback(() => {
    const area = areaRef.current;
    const mirror = area?.previousElementSibling as HTMLElement | null | undefined;
    if (area && mirror) mirror.scrollLeft = area.scrollLeft;
  }, []);

  const remember = useCallback(() => {
    const area = areaRef.current;
    if (!area) return true;
    selectionRef.current = { start: area.selectionStart, end: area.selectionEnd };
    alignMirror();
    area.scrollTop = 0;
    return true;
  }, [alignMirror]);

  const selectOnNextFrame = useCallback(
    (selection: TextSelection) => {
      requestAnimationFrame(() => {
        const area = areaRef.current;
        if (!area) return;
        area.focus({ preventScroll: true });
        area.setSelectionRange(selection.start, selection.end);
        measure();
        remember();
      });
    },
    [measure, remember],
  );

  const apply = useCallback(
    (edit: (text: string, selection: TextSelection) => TextEdit) => {
      if (readOnly) return false;
      const area = areaRef.current;
      const selection = selectionRef.current ?? (area ? { start: area.selectionStart, end: area.selectionEnd } : { start: 0, end: 0 });
      const result = edit(withLineFeeds(valueRef.current), selection);
      change(result.value);
      selectOnNextFrame(result.selection);
      return true;
    },
    [readOnly, change, selectOnNextFrame],
  );

  useImperativeHandle(
    ref,
    () => ({
      rememberSelection: remember,
      insertText: (text) =>
        apply((current, selection) => {
          const at = selection.start + text.length;
          return { value: current.slice(0, selection.start) + text + current.slice(selection.end), selection: { start: at, end: at } };
        }),
      run: (command, argument) => (command === "undo" || command === "redo" ? false : apply((text, selection) => applyTextFormatting(text, selection, command, argument))),
      heading: (level) => apply((text, selection) => applyTextHeading(text, selection, level)),
      applyColor: (textColor, backgroundColor) => apply((text, selection) => applyTextColor(text, selection, textColor, backgroundColor)),
      focusStart: () => selectOnNextFrame({ start: 0, end: 0 }),
    }),
    [apply, remember, selectOnNextFrame],
  );

  useLayoutEffect(measure, [value, measure]);

  useLayoutEffect(() => {
    if (autoFocusStart && !readOnly) selectOnNextFrame({ start: 0, end: 0 });
    // Only once, after mounting.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  return (
    <div className="plain-text-editor">
      <MirrorText text={shown} query={searchQuery} />
      <textarea
        ref={areaRef}
        className="plain-text-area"
        rows={1}
        spellCheck={false}
        readOnly={readOnly}
        value={shown}
        onChange={(event) => {
          change(event.target.value);
          requestAnimationFrame(measure);
        }}
        onBlur={remember}
        onKeyUp={remember}
        onMouseUp={remember}
        onSelect={remember}
        onScroll={alignMirror}
      />
    </div>
  );
});
