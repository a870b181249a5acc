// A large paste skips the library's own path (the whole text parsed as Markdown, drawn as HTML and
// read back in one task: seconds for a few hundred KB, a stack overflow for a few MB) and goes in
// as one plain-text block holding the text exactly. Not as paragraphs: the library prints a
// paragraph in time growing with the square of its lines, so one of thousands of lines would
// freeze every save after it; a block is one text node, printed at once, its lines kept as they are.
import { Plugin, PluginKey, TextSelection, type Transaction } from "@milkdown/kit/prose/state";
import type { Node } from "@milkdown/kit/prose/model";
import type { EditorView } from "@milkdown/kit/prose/view";
import { $prose } from "@milkdown/kit/utils";
import { showToast } from "../views/shell/toast";

// Below this the library's path keeps the paste's Markdown in about a tenth of a second; it grows
// faster than the text (in Chromium on a loaded machine: 4 KB 0.13 s, 8 KB 0.3–0.5 s, 15 KB 0.7–0.9 s).
export const largePasteChars = 8 * 1024;
export const largePasteNotice = "粘贴的内容较大，已作为纯文本块插入";

// The caret goes after the block, not into it: keys there do not make the browser shape the whole
// block's text again, as each key inside it does (half a second a key for 5 MB). Where the paste
// split a paragraph, that is the start of its rest, as after any paste; otherwise an empty
// paragraph after the block, made when there is none.
function caretAfterBlock(tr: Transaction, block: Node, from: number, splitParagraph: boolean) {
  let after = -1;
  // The block lies between where the selection was (or just after, at a paragraph's end) and the
  // view's own caret after the replace, which is at the block's end or after it.
  tr.doc.nodesBetween(tr.mapping.map(from, -1), tr.selection.to, (node, pos) => {
    if (node === block) after = pos + node.nodeSize;
    return after < 0;
  });
  if (after < 0) return tr;
  const next = tr.doc.resolve(after).nodeAfter;
  if (!next?.isTextblock || !(splitParagraph || next.content.size === 0)) tr.insert(after, tr.doc.type.schema.nodes.paragraph.create());
  return tr.setSelection(TextSelection.create(tr.doc, after + 1));
}

function pasteAsPlainBlock(view: EditorView, text: string) {
  const { schema, tr } = view.state;
  const block = schema.nodes.code_block.create(null, schema.text(text.replace(/\r\n?/g, "\n")));
  const { from, $to } = tr.selection;
  view.dispatch(caretAfterBlock(tr.replaceSelectionWith(block), block, from, $to.parentOffset < $to.parent.content.size));
  showToast(largePasteNotice);
}

export const largePaste = $prose(
  () =>
    new Plugin({
      key: new PluginKey("QUILLORA_LARGE_PASTE"),
      props: {
        handleDOMEvents: {
          paste: (view, event) => {
            const text = event.clipboardData?.getData("text/plain") ?? "";
            if (text.length < largePasteChars || !view.editable) return false;
            // Inside code the library already takes the text as it is.
            if (view.state.selection.$from.parent.type.spec.code) return false;
            event.preventDefault();
            pasteAsPlainBlock(view, text);
            return true;
          },
        },
      },
    }),
);
