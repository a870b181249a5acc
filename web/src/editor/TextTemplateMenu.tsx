import { type RefObject, useCallback, useEffect, useRef, useState } from "react";
import { useStore } from "zustand";
import { showToast } from "../views/shell/toast";
import type { EditorCommandApi } from "./editorCommands";
import { type TextSelection, applyTextColor, applyTextFormatting, applyTextHeading } from "./textTransforms";
import { type TextTemplate, readTextTemplates, writeTextTemplates } from "./textTemplates";
import { toolbarTargetStore } from "./toolbarTarget";

interface TextTemplateMenuProps {
  // The open file is editable and being edited.
  editing: boolean;
  // Inserts a template into the document; false when no surface took it.
  insertIntoDocument: (content: string) => boolean;
}

const notEditingMessage = "请先点击正文进入编辑";

// The template being written offers the toolbar's commands on its content field.
function useTemplateSurface(content: string, setContent: (text: string) => void, fieldRef: RefObject<HTMLTextAreaElement | null>) {
  const selectionRef = useRef<TextSelection>({ start: 0, end: 0 });
  const contentRef = useRef(content);
  contentRef.current = content;

  const remember = useCallback(() => {
    const field = fieldRef.current;
    if (field) selectionRef.current = { start: field.selectionStart, end: field.selectionEnd };
    return true;
  }, [fieldRef]);

  return useCallback((): EditorCommandApi => {
    const apply = (edit: (text: string, selection: TextSelection) => { value: string; selection: TextSelection }) => {
      const result = edit(contentRef.current, selectionRef.current);
      setContent(result.value);
      selectionRef.current = result.selection;
      requestAnimationFrame(() => {
        fieldRef.current?.focus();
        fieldRef.current?.setSelectionRange(result.selection.start, result.selection.end);
      });
      return true;
    };
    return {
      rememberSelection: remember,
      insertText: (text) =>
        apply((value, selection) => {
          const at = selection.start + text.length;
          return { value: value.slice(0, selection.start) + text + value.slice(selection.end), selection: { start: at, end: at } };
        }),
      run: (command, argument) => (command === "undo" || command === "redo" ? false : apply((value, selection) => applyTextFormatting(value, selection, command, argument))),
      heading: (level) => apply((value, selection) => applyTextHeading(value, selection, level)),
      applyColor: (textColor, backgroundColor) => apply((value, selection) => applyTextColor(value, selection, textColor, backgroundColor)),
    };
  }, [remember, setContent, fieldRef]);
}

export function TextTemplateMenu({ editing, insertIntoDocument }: TextTemplateMenuProps) {
  const [templates, setTemplates] = useState<TextTemplate[]>(() => readTextTemplates(window.localStorage));
  const [open, setOpen] = useState(false);
  const [draft, setDraft] = useState<{ id: string | null; name: string; content: string } | null>(null);
  const rootRef = useRef<HTMLDivElement>(null);
  const contentRef = useRef<HTMLTextAreaElement>(null);
  const setTemplateApi = useStore(toolbarTargetStore, (state) => state.setTemplateApi);
  const setDraftContent = useCallback((content: string) => setDraft((current) => (current ? { ...current, content } : current)), []);
  const templateSurface = useTemplateSurface(draft?.content ?? "", setDraftContent, contentRef);

  useEffect(() => writeTextTemplates(window.localStorage, templates), [templates]);

  // However the menu closed, a hidden template field is no longer the toolbar's target.
  useEffect(() => {
    if (!open) setTemplateApi(null);
  }, [open, setTemplateApi]);

  const closeEditor = useCallback(() => {
    setDraft(null);
    setTemplateApi(null);
  }, [setTemplateApi]);

  // A press outside the template tools, the toolbar and its menus closes it; a press in the
  // document gives the toolbar back to the document.
  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      const target = event.target as Element;
      if (rootRef.current?.contains(target) || target.closest?.(".editor-toolbar, [data-toolbar-popover]")) return;
      setOpen(false);
      // The template being written stays for the next opening: only "取消" drops its words.
      setTemplateApi(null);
    };
    window.addEventListener("mousedown", onPress, true);
    return () => window.removeEventListener("mousedown", onPress, true);
  }, [open, setTemplateApi]);

  const targetTemplate = () => {
    const api = templateSurface();
    api.rememberSelection();
    setTemplateApi(api);
  };

  const insert = (template: TextTemplate) => {
    if (!editing) return showToast(notEditingMessage);
    if (!insertIntoDocument(template.content)) return showToast("请先定位光标");
    setOpen(false);
  };

  const save = () => {
    if (!draft) return;
    const name = draft.name.trim();
    if (!name || !draft.content.trim()) return showToast("模板名称和内容不能为空");
    setTemplates((list) => (draft.id ? list.map((item) => (item.id === draft.id ? { ...item, name, content: draft.content } : item)) : [...list, { id: `template-${Date.now()}`, name, content: draft.content }]));
    closeEditor();
  };

  const startDraft = (template: TextTemplate | null) => {
    setDraft(template ? { id: template.id, name: template.name, content: template.content } : { id: null, name: "", content: "" });
    if (!template) requestAnimationFrame(() => contentRef.current?.focus());
  };

  return (
    <div className="template-tools" ref={rootRef}>
      <button
        type="button"
        className="toolbar-button template-button"
        title="插入常用文本模板"
        aria-label="文本模板"
        disabled={!editing}
        onMouseDown={(event) => {
          event.preventDefault();
          toolbarTargetStore.getState().documentApi?.rememberSelection();
        }}
        onClick={() => (editing ? setOpen((value) => !value) : showToast(notEditingMessage))}
      >
        文本模板
      </button>
      {open && (
        <div className="toolbar-popover template-menu">
          <ul className="template-list">
            {templates.map((template) => (
              <li key={template.id}>
                <button
                  type="button"
                  className="template-name"
                  title={template.content}
                  onMouseDown={(event) => {
                    event.preventDefault();
                    toolbarTargetStore.getState().documentApi?.rememberSelection();
                  }}
                  onClick={() => insert(template)}
                >
                  {template.name}
                </button>
                <button type="button" onClick={() => startDraft(template)}>
                  编辑
                </button>
                <button type="button" onClick={() => setTemplates((list) => list.filter((item) => item.id !== template.id))}>
                  删除
                </button>
              </li>
            ))}
          </ul>
          {draft ? (
            <div className="template-editor">
              <input placeholder="模板名称" value={draft.name} onChange={(event) => setDraft({ ...draft, name: event.target.value })} />
              <textarea
                ref={contentRef}
                placeholder="模板内容"
                value={draft.content}
                onChange={(event) => setDraft({ ...draft, content: event.target.value })}
                onFocus={targetTemplate}
                onClick={targetTemplate}
                onKeyUp={targetTemplate}
                onSelect={targetTemplate}
              />
              <div className="template-editor-actions">
                <button type="button" onClick={save}>
                  保存
                </button>
                <button type="button" onClick={closeEditor}>
                  取消
                </button>
              </div>
            </div>
          ) : (
            <button type="button" onClick={() => startDraft(null)}>
              添加模板
            </button>
          )}
        </div>
      )}
    </div>
  );
}
