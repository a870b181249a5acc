// Opens a file's text in the real WYSIWYG editor (as the editor pane does), types into it where a
// user would click, and gives what a save would write.
import { vi } from "vitest";
import { openMarkdownSource } from "../../src/editor/markdownSource";
import { type MilkdownEditorHandle, createMilkdownEditor } from "../../src/editor/milkdownEditor";

// jsdom lays nothing out; the editor's caret asks where the selection is drawn.
Range.prototype.getClientRects ??= () => [] as unknown as DOMRectList;
Range.prototype.getBoundingClientRect ??= () => new DOMRect();

export interface OpenedNote {
  editor: MilkdownEditorHandle;
  // The rendered top-level blocks.
  blocks: () => Element[];
  // Puts the caret just before the first place the words show (as a click there does) and types.
  typeBefore: (words: string, typed: string) => void;
  // The file's text the last report held, after reporting what is pending; null when nothing was reported.
  saved: () => string | null;
  close: () => Promise<void>;
}

export async function openNote(fileText: string): Promise<OpenedNote> {
  const host = document.createElement("div");
  document.body.append(host);
  const reported = vi.fn<(markdown: string) => void>();
  const editor = createMilkdownEditor({ host, source: openMarkdownSource(fileText), notePath: "/notes/a.md", isReadOnly: () => false, onMarkdownUpdated: reported });
  await editor.create();
  await editor.loaded;
  return {
    editor,
    blocks: () => Array.from(host.querySelectorAll(".ProseMirror > .editor-block-group > *")),
    typeBefore: (words, typed) => {
      editor.placeCaret({ clientX: 0, clientY: 0, textSnippet: words, textAfter: words });
      editor.api().insertText(typed);
    },
    saved: () => {
      editor.flushChanges();
      return reported.mock.calls.at(-1)?.[0] ?? null;
    },
    close: async () => {
      await editor.destroy();
      host.remove();
    },
  };
}
