// A large paste skips the library's own path (the whole text parsed as Markdown, drawn as HTML and
// read back in one task: seconds for a few hundred KB, a stack overflow for a few MB) and goes in
// as one plain-text block holding the text exactly. Not as paragraphs: the library prints a
// paragraph in time growing with the square of its lines, so one of thousands of lines would
// freeze every save after it; a block is one text node, printed at once, its lines kept as they are.
import { Plugin, PluginKey } from "@milkdown/kit/prose/state";
import type { EditorView } from "@milkdown/kit/prose/view";
import { $prose } from "@milkdown/kit/utils";
import { showToast } from "../views/shell/toast";

// Below this the library's path keeps the paste's Markdown in about a tenth of a second; it grows
// faster than the text (in Chromium on a loaded machine: 4 KB 0.13 s, 8 KB 0.3–0.5 s, 15 KB 0.7–0.9 s).
export const largePasteChars = 8 * 1024;
export const largePasteNotice = "粘贴的内容较大，已作为纯文本块插入";

function pasteAsPlainBlock(view: EditorView, text: string) {
  const { schema, tr } = view.state;
  const block = schema.nodes.code_block.create(null, schema.text(text.replace(/\r\n?/g, "\n")));
  // The caret goes to the text after the block: keys there do not make the browser lay the whole
  // block out again, as each key inside it does.
  view.dispatch(tr.replaceSelectionWith(block));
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
