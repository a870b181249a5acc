// The WYSIWYG editor library, configured for Quillora. Loaded on demand: nothing here is needed
// before the panes paint.
import { CrepeBuilder } from "@milkdown/crepe/builder";
import { cursor } from "@milkdown/crepe/feature/cursor";
import { imageBlock } from "@milkdown/crepe/feature/image-block";
import { listItem } from "@milkdown/crepe/feature/list-item";
import { table } from "@milkdown/crepe/feature/table";
import { editorViewCtx, editorViewOptionsCtx, parserCtx, remarkStringifyOptionsCtx, serializerCtx } from "@milkdown/kit/core";
import { listenerCtx } from "@milkdown/kit/plugin/listener";
import type { Node } from "@milkdown/kit/prose/model";
import { TextSelection } from "@milkdown/kit/prose/state";
import type { EditorView } from "@milkdown/kit/prose/view";
import "@milkdown/crepe/theme/common/prosemirror.css";
import "@milkdown/crepe/theme/common/cursor.css";
import "@milkdown/crepe/theme/common/image-block.css";
import "@milkdown/crepe/theme/common/list-item.css";
import "@milkdown/crepe/theme/common/table.css";
import { caretPositionForRequest, repaintCaret } from "./caretPlacement";
import type { EditorCommandApi, EnterEditRequest } from "./editorCommands";
import { highlightMarkOutermost, highlightMarkSchema, highlightRemarkPlugin, printHighlight } from "./highlightMark";
import { highlightNodeType } from "./highlightSpanTransform";
import { createMilkdownCommandApi } from "./milkdownCommandApi";

export interface MilkdownEditorOptions {
  host: HTMLElement;
  markdown: string;
  isReadOnly: () => boolean;
  onMarkdownUpdated: (markdown: string) => void;
}

export interface MilkdownEditorHandle {
  create: () => Promise<void>;
  destroy: () => Promise<void>;
  api: () => EditorCommandApi;
  refreshEditable: () => void;
  focusStart: () => void;
  placeCaret: (request: EnterEditRequest) => void;
  // The Markdown of an edit the library has not announced yet (its notice waits 200 ms), else null.
  pendingMarkdown: () => string | null;
  parse: (markdown: string) => Node;
  serialize: (doc: Node) => string;
}

const caretRepaintEvents = ["focus", "mousedown", "mouseup", "pointerdown", "pointerup", "click", "keyup", "compositionend"];

// Switched on: the library's defaults for these four. Off: ai, code-mirror, latex, top-bar,
// toolbar, link-tooltip, block-edit and placeholder, whose code is then never loaded at all.
function buildEditor(options: MilkdownEditorOptions): CrepeBuilder {
  const builder = new CrepeBuilder({ root: options.host, defaultValue: options.markdown });
  builder.addFeature(cursor).addFeature(listItem).addFeature(imageBlock).addFeature(table);
  const repaint = () => {
    repaintCaret(options.host);
    return false;
  };
  builder.editor
    .config((ctx) => {
      ctx.update(editorViewOptionsCtx, (previous) => ({
        ...previous,
        editable: () => !options.isReadOnly(),
        // The pane keeps the scroll position; the view never scrolls itself to the caret.
        handleScrollToSelection: () => true,
        handleDOMEvents: Object.fromEntries(caretRepaintEvents.map((name) => [name, repaint])),
      }));
      ctx.update(remarkStringifyOptionsCtx, (previous) => ({
        ...previous,
        handlers: {
          ...previous.handlers,
          [highlightNodeType]: printHighlight,
          // One text line per visual line: a hard break is a bare line break in the file.
          break: () => "\n",
          hardBreak: () => "\n",
        } as NonNullable<typeof previous.handlers>,
      }));
      ctx.get(listenerCtx).markdownUpdated((_ctx, markdown, previous) => {
        if (!options.isReadOnly() && markdown !== previous) options.onMarkdownUpdated(markdown);
      });
    })
    .use(highlightRemarkPlugin)
    .use(highlightMarkSchema)
    .use(highlightMarkOutermost);
  return builder;
}

export function createMilkdownEditor(options: MilkdownEditorOptions): MilkdownEditorHandle {
  const view = (): EditorView => builder.editor.ctx.get(editorViewCtx);
  let announcedDoc: Node | null = null;
  const builder = buildEditor({
    ...options,
    onMarkdownUpdated: (markdown) => {
      announcedDoc = view().state.doc;
      options.onMarkdownUpdated(markdown);
    },
  });
  let commandApi: EditorCommandApi | null = null;
  return {
    create: async () => {
      await builder.create();
      announcedDoc = view().state.doc;
    },
    destroy: async () => {
      await builder.destroy();
    },
    api: () => (commandApi ??= createMilkdownCommandApi(builder.editor, () => repaintCaret(options.host))),
    refreshEditable: () => view().setProps({ editable: () => !options.isReadOnly() }),
    focusStart: () => {
      const target = view();
      target.focus();
      const position = Math.min(1, target.state.doc.content.size);
      target.dispatch(target.state.tr.setSelection(TextSelection.create(target.state.doc, position)));
    },
    placeCaret: (request) => {
      const target = view();
      const position = caretPositionForRequest(target.dom, target, request);
      target.focus();
      if (position === null) return;
      target.dispatch(target.state.tr.setSelection(TextSelection.near(target.state.doc.resolve(position))));
      repaintCaret(options.host);
    },
    pendingMarkdown: () => {
      const { doc } = view().state;
      if (announcedDoc === null || doc === announcedDoc || doc.eq(announcedDoc)) return null;
      announcedDoc = doc;
      return builder.editor.ctx.get(serializerCtx)(doc);
    },
    parse: (markdown) => builder.editor.ctx.get(parserCtx)(markdown),
    serialize: (doc) => builder.editor.ctx.get(serializerCtx)(doc),
  };
}
