// The WYSIWYG editor library, configured for Quillora. Loaded on demand: nothing here is needed
// before the panes paint.
import { CrepeBuilder } from "@milkdown/crepe/builder";
import { cursor } from "@milkdown/crepe/feature/cursor";
import { imageBlock } from "@milkdown/crepe/feature/image-block";
import { table } from "@milkdown/crepe/feature/table";
import { InitReady, editorViewCtx, editorViewOptionsCtx, parserCtx, remarkCtx, remarkPluginsCtx, remarkStringifyOptionsCtx, serializerCtx } from "@milkdown/kit/core";
import type { MilkdownPlugin } from "@milkdown/kit/ctx";
import { listener } from "@milkdown/kit/plugin/listener";
import { trailingConfig } from "@milkdown/kit/plugin/trailing";
import { syncHeadingIdPlugin, syncListOrderPlugin } from "@milkdown/kit/preset/commonmark";
import type { Node } from "@milkdown/kit/prose/model";
import { TextSelection } from "@milkdown/kit/prose/state";
import type { EditorView } from "@milkdown/kit/prose/view";
import type { Root } from "mdast";
import "@milkdown/crepe/theme/common/prosemirror.css";
import "@milkdown/crepe/theme/common/cursor.css";
import "@milkdown/crepe/theme/common/image-block.css";
import "@milkdown/crepe/theme/common/table.css";
import { blockGroups, documentOf, groupedSlice, joinGroupsForKey, topBlocks } from "./blockGroups";
import { caretPositionForRequest, repaintCaret } from "./caretPlacement";
import type { EditorCommandApi, EnterEditRequest } from "./editorCommands";
import { domSelectionFirstEvents, readDomSelectionFirst } from "./domSelectionFirst";
import { drawEveryGroupOnce, groupHeights } from "./groupHeights";
import { highlightMarkOutermost, highlightMarkSchema, highlightRemarkPlugin, printHighlight } from "./highlightMark";
import { prepareMarkdownForEditor } from "./editorMarkdown";
import { highlightNodeType } from "./highlightSpanTransform";
import { keepImageAltText } from "./imageBlockAlt";
import { largePaste } from "./largePaste";
import { type MarkdownChanges, markdownChanges } from "./markdownChanges";
import { listItemView } from "./listItemView";
import { listOrder } from "./listOrder";
import { markdownSlices } from "./markdownSlices";
import { noteImageUrl, showAltTextForMissingImages, unloadableImage } from "./noteImages";
import type { MarkdownSource } from "./markdownSource";
import { createMilkdownCommandApi } from "./milkdownCommandApi";
import { type SourceBlocks, sourceBlocks } from "./sourceBlocks";

export interface MilkdownEditorOptions {
  host: HTMLElement;
  source: MarkdownSource;
  // Where the note lies: its pictures' relative addresses start from its folder.
  notePath: string;
  isReadOnly: () => boolean;
  // Receives the file's whole new text after an edit.
  onMarkdownUpdated: (markdown: string) => void;
  // Called at every edit, before its Markdown is made.
  onEdited?: () => void;
}

export interface MilkdownEditorHandle {
  // Shows the note's first slice; the rest follows in short tasks (see `loaded`).
  create: () => Promise<void>;
  // Resolves when the whole note is in the document.
  loaded: Promise<void>;
  destroy: () => Promise<void>;
  api: () => EditorCommandApi;
  refreshEditable: () => void;
  // Caret at `position` (or the nearest place text can go); `typedAhead` (keys typed before the
  // editor was ready) goes in there.
  focusAt: (position: number, typedAhead?: string) => void;
  // Where the caret is while the editor has the focus; null without it.
  focusedCaret: () => number | null;
  placeCaret: (request: EnterEditRequest) => void;
  // Reports an edit not reported yet at once (the report waits for a pause in typing). The part
  // of a long note still loading goes into the report as opened, without parsing it now.
  flushChanges: () => void;
  parse: (markdown: string) => Node;
  serialize: (doc: Node) => string;
}

const caretRepaintEvents = ["focus", "mousedown", "mouseup", "pointerdown", "pointerup", "click", "keyup", "compositionend"];

// Switched on: the library's cursor, image-block and table features with their defaults, and
// list items through the lighter view of listItemView. Off: ai, code-mirror, latex, top-bar,
// toolbar, link-tooltip, block-edit and placeholder, whose code is then never loaded at all.
// Runs first among the parser's steps, so it sees each text's blocks with their lines and the
// definitions the library's own steps drop.
const treeReader =
  (fileBlocks: SourceBlocks): MilkdownPlugin =>
  (ctx) =>
  async () => {
    await ctx.wait(InitReady);
    const reader = { plugin: () => (tree: Root, file: { value: unknown }) => fileBlocks.readTree(String(file.value), tree), options: {} };
    ctx.update(remarkPluginsCtx, (plugins) => [reader, ...plugins]);
  };

function buildEditor(options: MilkdownEditorOptions, firstSlice: string, changes: MarkdownChanges, fileBlocks: SourceBlocks, isLoading: () => boolean): CrepeBuilder {
  const builder = new CrepeBuilder({ root: options.host, defaultValue: firstSlice });
  // The address in the note stays as written; only the one the view loads is resolved.
  const proxyDomURL = (address: string) => noteImageUrl(address, options.notePath) ?? unloadableImage;
  builder.addFeature(cursor).addFeature(imageBlock, { proxyDomURL }).addFeature(table);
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
        handleDOMEvents: {
          ...Object.fromEntries(domSelectionFirstEvents.map((name) => [name, readDomSelectionFirst])),
          ...Object.fromEntries(caretRepaintEvents.map((name) => [name, repaint])),
        },
        handleKeyDown: joinGroupsForKey,
        // Ahead of the library's clipboard plugin, whose printer is handed blocks as it expects.
        clipboardTextSerializer: (slice, view) => {
          const library = view.state.plugins.find((plugin) => plugin.props.clipboardTextSerializer);
          return library?.props.clipboardTextSerializer?.call(library, groupedSlice(slice, view.state.schema), view) ?? "";
        },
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
      keepImageAltText(ctx);
      // The empty paragraph kept after a closing list or table belongs after the whole note,
      // not after a slice of it.
      ctx.update(trailingConfig.key, (previous) => ({
        ...previous,
        shouldAppend: (lastGroup, state) => !isLoading() && previous.shouldAppend(lastGroup?.lastChild ?? null, state),
      }));
    })
    .use(blockGroups)
    .use(groupHeights)
    .use(highlightRemarkPlugin)
    .use(highlightMarkSchema)
    .use(highlightMarkOutermost)
    .use(listItemView)
    .use(listOrder)
    .use(largePaste)
    .use(treeReader(fileBlocks))
    .use(changes.plugin);
  return builder;
}

// The image block shows its caption as the picture's alt; the note's own alt text is the node's.
const altTextOf = (view: () => EditorView) => (image: HTMLImageElement) => {
  const block = image.closest(".milkdown-image-block");
  if (!block) return image.alt;
  const node = view().state.doc.nodeAt(view().posAtDOM(block, 0));
  return typeof node?.attrs.alt === "string" ? node.attrs.alt : image.alt;
};

// Not loaded: the library's change listener, which serialises the whole note when the editor is
// created and after every pause (markdownChanges does this job), the heading-id plugin, which
// walks the whole document after every edit for anchors this app never links to, and the list
// numbering one, which walks it too (listOrder looks only where the edit was).
const unusedPlugins = [listener, syncHeadingIdPlugin, syncListOrderPlugin].flat();

// The first slice is about a screenful for the parser and the view; the rest follows in tasks of
// about `taskBudgetMs`, each taking in as many slices as fit: the page keeps answering while the
// rest comes in, and the view redraws the growing note as few times as it can.
// Keys come first: while the user types, the rest waits till `typingPauseMs` after the last key.
const sliceChars = 4 * 1024;
const taskBudgetMs = 50;
const typingPauseMs = 400;

const after = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export function createMilkdownEditor(options: MilkdownEditorOptions): MilkdownEditorHandle {
  const view = (): EditorView => builder.editor.ctx.get(editorViewCtx);
  const [firstSlice, ...rest] = markdownSlices(options.source.editorMarkdown, sliceChars);
  const pendingSlices = rest;
  const isLoading = () => pendingSlices.length > 0;
  const parse = (markdown: string) => builder.editor.ctx.get(parserCtx)(markdown);
  const serialize = (doc: Node) => builder.editor.ctx.get(serializerCtx)(doc);
  const fileBlocks = sourceBlocks(
    options.source,
    (markdown) => builder.editor.ctx.get(remarkCtx).parse(markdown),
    (fileText) => topBlocks(parse(prepareMarkdownForEditor(fileText).markdown)),
    (node) => serialize(documentOf(node.type.schema.topNodeType, [node])),
  );
  // Slices of the note going in are no edit of the user's.
  let appending = false;
  let lastKeyAt = Number.NEGATIVE_INFINITY;
  const onEdit = () => {
    lastKeyAt = performance.now();
    options.onEdited?.();
  };
  const changes = markdownChanges(fileBlocks.fileText, options.source.byteOrderMark + options.source.text, options.onMarkdownUpdated, onEdit, () => appending);
  const builder = buildEditor(options, firstSlice, changes, fileBlocks, isLoading);
  let commandApi: EditorCommandApi | null = null;
  let stopAltTexts = () => undefined as void;
  // The document as this editor last built it: any other document means the user edited.
  let builtDoc: Node | null = null;
  let editedWhileLoading = false;
  let markLoaded: () => void = () => undefined;
  const loaded = new Promise<void>((resolve) => (markLoaded = resolve));

  // Appends slices for up to `taskBudgetMs` after the document's end, outside the undo history.
  const appendSlices = () => {
    const start = performance.now();
    const groups: Node[] = [];
    const read: Node[] = [];
    do {
      const slice = pendingSlices.shift()!;
      const parsed = parse(slice);
      const blocks = topBlocks(parsed);
      fileBlocks.addSlice(slice, blocks);
      read.push(...blocks);
      parsed.forEach((group) => groups.push(group));
    } while (pendingSlices.length > 0 && performance.now() - start < taskBudgetMs);
    const target = view();
    if (target.state.doc !== builtDoc) editedWhileLoading = true;
    const { tr } = target.state;
    const firstGroup = tr.doc.childCount;
    appending = true;
    try {
      target.dispatch(tr.insert(tr.doc.content.size, groups).setMeta("addToHistory", false));
    } finally {
      appending = false;
    }
    builtDoc = target.state.doc;
    const $start = builtDoc.resolve(0);
    fileBlocks.adoptNodes(read, topBlocks(builtDoc.content.cut($start.posAtIndex(firstGroup), $start.posAtIndex(firstGroup + groups.length))));
  };
  const keysPaused = async () => {
    for (let quiet = performance.now() - lastKeyAt; quiet < typingPauseMs; quiet = performance.now() - lastKeyAt) await after(typingPauseMs - quiet);
  };
  const destroyed = () => builder.editor.status !== "Created";
  const loadRest = async () => {
    while (pendingSlices.length > 0) {
      await after(0);
      await keysPaused();
      if (destroyed() || pendingSlices.length === 0) return;
      appendSlices();
    }
    await drawEveryGroupOnce(view, keysPaused, destroyed);
    if (destroyed()) return;
    if (editedWhileLoading || view().state.doc !== builtDoc) changes.flush();
    else changes.markUnchanged();
    markLoaded();
  };

  return {
    create: async () => {
      await builder.editor.remove(unusedPlugins);
      await builder.create();
      builtDoc = view().state.doc;
      stopAltTexts = showAltTextForMissingImages(options.host, altTextOf(view));
      fileBlocks.addSlice(firstSlice, topBlocks(builtDoc));
      if (pendingSlices.length === 0) markLoaded();
      else void loadRest();
    },
    loaded,
    destroy: async () => {
      pendingSlices.length = 0;
      stopAltTexts();
      await builder.destroy();
    },
    api: () => (commandApi ??= createMilkdownCommandApi(builder.editor, () => repaintCaret(options.host))),
    refreshEditable: () => view().setProps({ editable: () => !options.isReadOnly() }),
    focusAt: (position, typedAhead = "") => {
      const target = view();
      target.focus();
      const { doc } = target.state;
      target.dispatch(target.state.tr.setSelection(TextSelection.near(doc.resolve(Math.min(position, doc.content.size)))));
      if (!typedAhead) return;
      const { tr } = target.state;
      typedAhead.split("\n").forEach((line, index) => {
        if (index > 0) tr.split(tr.selection.from);
        if (line) tr.insertText(line);
      });
      target.dispatch(tr);
    },
    focusedCaret: () => (view().hasFocus() ? view().state.selection.head : null),
    placeCaret: (request) => {
      const target = view();
      const position = caretPositionForRequest(target.dom, target, request);
      target.focus();
      if (position === null) return;
      target.dispatch(target.state.tr.setSelection(TextSelection.near(target.state.doc.resolve(position))));
      repaintCaret(options.host);
    },
    flushChanges: () => {
      if (builder.editor.status !== "Created") return;
      // Leaving a long note untouched while it loads costs nothing.
      const untouchedWhileLoading = isLoading() && !editedWhileLoading && view().state.doc === builtDoc;
      if (!untouchedWhileLoading) changes.flush();
    },
    parse,
    serialize,
  };
}
