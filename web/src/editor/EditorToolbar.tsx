import {
  Bold,
  Braces,
  CodeXml,
  FileText,
  Image,
  Italic,
  Link,
  List,
  ListOrdered,
  type LucideIcon,
  Minus,
  Palette,
  Quote,
  Redo2,
  SquareCheckBig,
  Strikethrough,
  Table2,
  Undo2,
} from "lucide-react";
import { type MouseEvent, type Ref, useCallback, useEffect, useRef, useState } from "react";
import { type EditorCommandApi, type FormattingCommand, defaultLinkAddress, highlightColors } from "./editorCommands";
import { type ToolbarOverflowItem, ToolbarOverflowMenu } from "./ToolbarOverflowMenu";
import { ToolbarPopover } from "./ToolbarPopover";
import { useSidewaysStrip } from "./useSidewaysStrip";
import "./toolbar.css";

const commandButtons: Partial<Record<FormattingCommand, { label: string; icon: LucideIcon }>> = {
  undo: { label: "撤销", icon: Undo2 },
  redo: { label: "重做", icon: Redo2 },
  bold: { label: "加粗", icon: Bold },
  italic: { label: "斜体", icon: Italic },
  strikethrough: { label: "删除线", icon: Strikethrough },
  "inline-code": { label: "行内代码", icon: CodeXml },
  "bullet-list": { label: "无序列表", icon: List },
  "ordered-list": { label: "有序列表", icon: ListOrdered },
  "task-list": { label: "任务列表", icon: SquareCheckBig },
  table: { label: "表格", icon: Table2 },
  metadata: { label: "元数据", icon: FileText },
  "code-block": { label: "代码块", icon: Braces },
  blockquote: { label: "引用", icon: Quote },
  hr: { label: "分割线", icon: Minus },
};

// The buttons that open a menu of their own, as the overflow menu names them.
const menuButtons = {
  color: { label: "文字颜色", icon: Palette },
  link: { label: "链接", icon: Link },
  image: { label: "图片", icon: Image },
} as const;

const overflowItems: ToolbarOverflowItem[] = [
  ...Object.entries(commandButtons).map(([id, { label, icon }]) => ({ id, label, icon })),
  ...Object.entries(menuButtons).map(([id, { label, icon }]) => ({ id, label, icon })),
];

const headingOptions = [
  { value: 0, label: "正文" },
  { value: 1, label: "主标题" },
  { value: 2, label: "大标题" },
  { value: 3, label: "小标题" },
  { value: 4, label: "副标题" },
];

const blockCommands: FormattingCommand[] = ["bullet-list", "ordered-list", "task-list", "table", "metadata", "code-block", "blockquote", "hr"];

interface ToolbarProps {
  api: EditorCommandApi | null;
  disabled: boolean;
}

// A press keeps the surface's focus and selection: it is remembered and the press goes no further.
const keepSelection = (api: EditorCommandApi | null) => (event: MouseEvent) => {
  event.preventDefault();
  api?.rememberSelection();
};

interface ToolButtonProps {
  item: string;
  label: string;
  icon: LucideIcon;
  api: EditorCommandApi | null;
  disabled: boolean;
  onClick: () => void;
  buttonRef?: Ref<HTMLButtonElement>;
  pressed?: boolean;
}

function ToolButton({ item, label, icon: Icon, api, disabled, onClick, buttonRef, pressed }: ToolButtonProps) {
  return (
    <button
      ref={buttonRef}
      type="button"
      data-toolbar-item={item}
      className={`toolbar-button${pressed ? " is-active" : ""}`}
      title={label}
      aria-label={label}
      disabled={disabled}
      onMouseDown={keepSelection(api)}
      onClick={onClick}
    >
      <Icon size={15} aria-hidden />
    </button>
  );
}

function ColorButton({ api, disabled }: ToolbarProps) {
  const [open, setOpen] = useState(false);
  const anchorRef = useRef<HTMLButtonElement>(null);
  const close = useCallback(() => setOpen(false), []);
  return (
    <>
      <ToolButton item="color" {...menuButtons.color} api={api} disabled={disabled} buttonRef={anchorRef} pressed={open} onClick={() => setOpen((value) => !value)} />
      {open && (
        <ToolbarPopover anchorRef={anchorRef} className="color-menu" onClose={close}>
          {highlightColors.map((color) => (
            <button
              key={color.name}
              type="button"
              className="color-swatch"
              title={color.name}
              aria-label={color.name}
              style={{ color: color.textColor, background: color.backgroundColor }}
              onMouseDown={keepSelection(api)}
              onClick={() => {
                api?.applyColor(color.textColor, color.backgroundColor);
                close();
              }}
            >
              A
            </button>
          ))}
        </ToolbarPopover>
      )}
    </>
  );
}

function LinkButton({ api, disabled }: ToolbarProps) {
  const [open, setOpen] = useState(false);
  const [address, setAddress] = useState(defaultLinkAddress);
  const anchorRef = useRef<HTMLButtonElement>(null);
  const fieldRef = useRef<HTMLInputElement>(null);
  const close = useCallback(() => setOpen(false), []);
  useEffect(() => {
    if (!open) return;
    const frame = requestAnimationFrame(() => fieldRef.current?.focus());
    return () => cancelAnimationFrame(frame);
  }, [open]);
  const apply = () => {
    const trimmed = address.trim();
    if (!trimmed) return;
    api?.run("link", trimmed);
    close();
  };
  return (
    <>
      <ToolButton item="link" {...menuButtons.link} api={api} disabled={disabled} buttonRef={anchorRef} pressed={open} onClick={() => setOpen((value) => !value)} />
      {open && (
        <ToolbarPopover anchorRef={anchorRef} className="link-menu" onClose={close}>
          <div onMouseDown={() => api?.rememberSelection()}>
            <label>
              <span>链接地址</span>
              <input
                ref={fieldRef}
                value={address}
                placeholder="https://"
                onChange={(event) => setAddress(event.target.value)}
                onKeyDown={(event) => {
                  if (event.key !== "Enter") return;
                  // The editor takes the focus back when the link is applied: this Enter must not reach it.
                  event.preventDefault();
                  event.stopPropagation();
                  apply();
                }}
              />
            </label>
            <button type="button" disabled={!address.trim()} onClick={apply}>
              应用链接
            </button>
          </div>
        </ToolbarPopover>
      )}
    </>
  );
}

export function EditorToolbar({ api, disabled }: ToolbarProps) {
  const off = disabled || !api;
  const button = (command: FormattingCommand) => {
    const { label, icon } = commandButtons[command]!;
    return <ToolButton key={command} item={command} label={label} icon={icon} api={api} disabled={off} onClick={() => api?.run(command)} />;
  };
  const stripRef = useRef<HTMLDivElement>(null);
  const overflowing = useSidewaysStrip(stripRef);
  return (
    <div className="editor-toolbar" role="toolbar" aria-label="格式">
      <div ref={stripRef} className="toolbar-strip">
        {button("undo")}
        {button("redo")}
        <span className="toolbar-separator" />
        <select
          className="toolbar-heading-select"
          data-toolbar-item="heading"
          title="段落样式"
          aria-label="段落样式"
          value=""
          disabled={off}
          onMouseDown={() => api?.rememberSelection()}
          onChange={(event) => {
            api?.heading(Number(event.target.value));
          }}
        >
          <option value="" disabled>
            格式
          </option>
          {headingOptions.map((option) => (
            <option key={option.value} value={option.value}>
              {option.label}
            </option>
          ))}
        </select>
        <span className="toolbar-separator" />
        {(["bold", "italic", "strikethrough", "inline-code"] as const).map(button)}
        <ColorButton api={api} disabled={off} />
        <span className="toolbar-separator" />
        <LinkButton api={api} disabled={off} />
        <ToolButton
          item="image"
          {...menuButtons.image}
          api={api}
          disabled={off}
          onClick={() => {
            const answer = window.prompt("输入图片地址");
            if (answer) api?.run("image", answer);
          }}
        />
        {blockCommands.map(button)}
      </div>
      {overflowing && <ToolbarOverflowMenu stripRef={stripRef} items={overflowItems} headingOptions={headingOptions} api={api} disabled={off} />}
    </div>
  );
}
