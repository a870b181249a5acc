// A large paste skips the library's own path (the whole text parsed as Markdown, drawn as HTML,
// read back and drawn again in one task: seconds for a few hundred KB, and a stack overflow for
// a few MB) and goes in as plain text, a slice of lines per task, so the page keeps answering.
// The slices make one undo step; the caret ends after the pasted text.
import { Fragment, type Schema, Slice } from "@milkdown/kit/prose/model";
import { closeHistory } from "@milkdown/kit/prose/history";
import { type EditorState, Plugin, PluginKey, TextSelection } from "@milkdown/kit/prose/state";
import type { EditorView } from "@milkdown/kit/prose/view";
import { $prose } from "@milkdown/kit/utils";
import { type PasteSlice, type SliceLimits, pasteSlices } from "./pasteSlices";

// Below this the library's path stays under a tenth of a second and keeps the paste's Markdown.
export const largePasteChars = 8 * 1024;
const sliceLimits: SliceLimits = { lines: 400, chars: 16 * 1024 };

// Where the rest of a paste goes, moved along by every change; null when no paste is under way.
const pasteKey = new PluginKey<number | null>("QUILLORA_LARGE_PASTE");

function sliceOfParagraphs(schema: Schema, slice: PasteSlice): Slice {
  const { paragraph, hardbreak } = schema.nodes;
  const paragraphs = slice.map((lines) =>
    paragraph.create(
      null,
      lines.flatMap((line, index) => [...(index > 0 ? [hardbreak.create()] : []), ...(line ? [schema.text(line)] : [])]),
    ),
  );
  // Open at both ends: the first paragraph joins the caret's, the last one the text after it.
  return new Slice(Fragment.from(paragraphs), 1, 1);
}

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

let pasteCount = 0;

async function pasteInSlices(view: EditorView, text: string) {
  const { schema } = view.state;
  // One history group for all slices: the library groups steps of one composition.
  const group = `quillora-paste-${(pasteCount += 1)}`;
  let first = true;
  for (const slice of pasteSlices(text, sliceLimits)) {
    if (!first) await nextTask();
    if (view.isDestroyed) return;
    const state: EditorState = view.state;
    const at = first ? null : pasteKey.getState(state);
    if (!first && at === null) return;
    const caretFollows = first || (state.selection.empty && state.selection.head === at);
    const tr = first ? closeHistory(state.tr) : state.tr.setSelection(TextSelection.create(state.doc, at!));
    tr.replaceSelection(sliceOfParagraphs(schema, slice));
    const end = tr.selection.head;
    if (!caretFollows) tr.setSelection(state.selection.map(tr.doc, tr.mapping));
    view.dispatch(tr.setMeta(pasteKey, end).setMeta("composition", group));
    first = false;
  }
  if (!view.isDestroyed) view.dispatch(view.state.tr.setMeta(pasteKey, null));
}

export const largePaste = $prose(() => {
  // A paste made while another one goes in follows it.
  let pasting = Promise.resolve();
  return new Plugin<number | null>({
      key: pasteKey,
      state: {
        init: () => null,
        apply: (tr, at) => {
          const set = tr.getMeta(pasteKey) as number | null | undefined;
          if (set !== undefined) return set;
          return at === null ? null : tr.mapping.map(at);
        },
      },
      props: {
        handleDOMEvents: {
          paste: (view, event) => {
            const text = event.clipboardData?.getData("text/plain") ?? "";
            if (text.length < largePasteChars || !view.editable) return false;
            // Inside code the library already takes the text as it is.
            if (view.state.selection.$from.parent.type.spec.code) return false;
            event.preventDefault();
            pasting = pasting.then(() => pasteInSlices(view, text));
            return true;
          },
        },
      },
    });
});
