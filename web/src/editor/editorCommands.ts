// The formatting operations an editing surface offers to the toolbar and the template menu.
export type FormattingCommand =
  | "undo"
  | "redo"
  | "bold"
  | "italic"
  | "strikethrough"
  | "inline-code"
  | "bullet-list"
  | "ordered-list"
  | "task-list"
  | "table"
  | "metadata"
  | "code-block"
  | "blockquote"
  | "hr"
  | "link"
  | "image"
  | "paragraph";

export interface EditorCommandApi {
  rememberSelection: () => boolean;
  insertText: (text: string) => boolean;
  // Only the WYSIWYG editor parses Markdown on insertion.
  insertMarkdown?: (text: string) => boolean;
  run: (command: FormattingCommand, argument?: string) => boolean;
  heading: (level: number) => boolean;
  applyColor: (textColor: string, backgroundColor: string) => boolean;
  // The selected text, where the page's own selection may hold only the part drawn.
  selectedText?: () => string;
}

export interface HighlightColor {
  name: string;
  textColor: string;
  backgroundColor: string;
}

export const highlightColors: readonly HighlightColor[] = [
  { name: "暖黄", textColor: "#6c4a05", backgroundColor: "#f7d56b" },
  { name: "玫瑰", textColor: "#7a3046", backgroundColor: "#f2d4dc" },
  { name: "杏橙", textColor: "#7b461c", backgroundColor: "#f4c59d" },
  { name: "薄荷", textColor: "#23645a", backgroundColor: "#cfebe3" },
  { name: "雾蓝", textColor: "#275d7c", backgroundColor: "#d7eaf7" },
];

// The click that asked a read-only rendering to start editing.
export interface EnterEditRequest {
  clientX: number;
  clientY: number;
  viewportOffset?: number;
  textSnippet: string;
  textOffset?: number;
  textBefore?: string;
  textAfter?: string;
}

export const defaultLinkAddress = "https://";
export const linkPlaceholderText = "链接文字";
export const imageAltText = "图片";

export const linkAddressOf = (argument: string | undefined) => argument?.trim() || defaultLinkAddress;
