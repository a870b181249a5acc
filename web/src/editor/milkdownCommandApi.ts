// The toolbar's commands on the WYSIWYG editor, mapped to the editor library's command registry.
import type { Editor } from "@milkdown/kit/core";
import { editorViewCtx, parserCtx, schemaCtx } from "@milkdown/kit/core";
import { Fragment, Slice } from "@milkdown/kit/prose/model";
import { type Selection, TextSelection } from "@milkdown/kit/prose/state";
import type { EditorView } from "@milkdown/kit/prose/view";
import { callCommand } from "@milkdown/kit/utils";
import { joinGroupsInSelection, topBlocks } from "./blockGroups";
import { type EditorCommandApi, type FormattingCommand, imageAltText, linkAddressOf, linkPlaceholderText } from "./editorCommands";
import { highlightNodeType } from "./highlightSpanTransform";

const metadataFence = "```yaml";

export function createMilkdownCommandApi(editor: Editor, afterCommand: () => void): EditorCommandApi {
  let remembered: Selection | null = null;
  const view = () => editor.ctx.get(editorViewCtx);
  const call = (name: string, payload?: unknown) => editor.action(callCommand(name, payload));

  const restoreSelection = (target: EditorView) => {
    target.focus();
    if (remembered && !remembered.eq(target.state.selection)) {
      try {
        const restored = TextSelection.create(target.state.doc, remembered.from, remembered.to);
        target.dispatch(target.state.tr.setSelection(restored));
      } catch {
        // The document changed under the remembered selection.
        remembered = null;
      }
    }
    joinGroupsInSelection(target.state, target.dispatch);
  };

  const finish = <T,>(target: EditorView, result: T) => {
    remembered = target.state.selection;
    target.focus();
    afterCommand();
    return result;
  };

  const replaceWithMarkdown = (target: EditorView, markdown: string) => {
    const doc = editor.ctx.get(parserCtx)(markdown);
    const { selection } = target.state;
    const open = selection.content();
    target.dispatch(target.state.tr.replaceSelection(new Slice(Fragment.from(topBlocks(doc)), open.openStart, open.openEnd)));
  };

  const toggleEmphasis = (target: EditorView) => {
    const mark = target.state.schema.marks.emphasis;
    if (!mark) return call("ToggleEmphasis");
    const { from, to, empty } = target.state.selection;
    const tr = target.state.tr;
    if (empty) {
      const stored = target.state.storedMarks ?? target.state.selection.$from.marks();
      target.dispatch(mark.isInSet(stored) ? tr.removeStoredMark(mark) : tr.addStoredMark(mark.create()));
    } else {
      target.dispatch(target.state.doc.rangeHasMark(from, to, mark) ? tr.removeMark(from, to, mark) : tr.addMark(from, to, mark.create()));
    }
    return true;
  };

  const runCommand = (target: EditorView, command: FormattingCommand, argument?: string): boolean => {
    const schema = editor.ctx.get(schemaCtx);
    switch (command) {
      case "undo":
        return call("Undo");
      case "redo":
        return call("Redo");
      case "paragraph":
        return call("TurnIntoText");
      case "bold":
        return call("ToggleStrong");
      case "italic":
        return toggleEmphasis(target);
      case "strikethrough":
        return call("ToggleStrikeThrough");
      case "inline-code":
        return call("ToggleInlineCode");
      case "bullet-list":
        return call("WrapInBulletList");
      case "ordered-list":
        return call("WrapInOrderedList");
      case "task-list":
        return call("WrapInBlockType", { nodeType: schema.nodes.list_item, attrs: { checked: false } });
      case "link": {
        const href = linkAddressOf(argument);
        if (target.state.selection.empty) {
          // Linked words, selected for typing over: Markdown text typed here would be escaped as text.
          const { from } = target.state.selection;
          const words = schema.text(linkPlaceholderText, [schema.marks.link.create({ href })]);
          const tr = target.state.tr.replaceSelectionWith(words, false);
          target.dispatch(tr.setSelection(TextSelection.create(tr.doc, from, from + linkPlaceholderText.length)));
          return true;
        }
        return call("ToggleLink", { href });
      }
      case "image":
        return call("InsertImage", { src: argument ?? "", alt: imageAltText });
      case "table":
        return call("InsertTable", { row: 3, col: 3 });
      case "code-block":
        return call("CreateCodeBlock");
      case "blockquote":
        return call("WrapInBlockquote");
      case "hr":
        return call("InsertHr");
      case "metadata": {
        // The editor has no front matter node, and "---" lines parse as rules, the text between
        // them as a heading: only a YAML block keeps the metadata as written.
        const { from, to } = target.state.selection;
        const selected = target.state.doc.textBetween(from, to, "\n");
        replaceWithMarkdown(target, `${metadataFence}\n${selected}\n\`\`\``);
        return true;
      }
    }
  };

  return {
    // A caret the user placed in the editor replaces what an earlier command left remembered;
    // a caret in an editor that has lost focus may be the browser's, not the user's.
    rememberSelection() {
      const target = view();
      const { selection } = target.state;
      if (!selection.empty || target.hasFocus()) remembered = selection;
      return remembered !== null && !remembered.empty;
    },
    insertText(text) {
      const target = view();
      restoreSelection(target);
      target.dispatch(target.state.tr.insertText(text));
      return finish(target, true);
    },
    insertMarkdown(text) {
      const target = view();
      restoreSelection(target);
      replaceWithMarkdown(target, text);
      return finish(target, true);
    },
    run(command, argument) {
      const target = view();
      restoreSelection(target);
      return finish(target, runCommand(target, command, argument));
    },
    heading(level) {
      const target = view();
      restoreSelection(target);
      return finish(target, level === 0 ? call("TurnIntoText") : call("WrapInHeading", level));
    },
    applyColor(textColor, backgroundColor) {
      const target = view();
      restoreSelection(target);
      const markType = target.state.schema.marks[highlightNodeType];
      const { from, to, empty } = target.state.selection;
      if (empty || !markType) return false;
      const tr = target.state.tr
        .removeMark(from, to, markType)
        .addMark(from, to, markType.create({ textColor, backgroundColor }))
        .removeStoredMark(markType)
        .scrollIntoView();
      target.dispatch(tr);
      return finish(target, true);
    },
  };
}
