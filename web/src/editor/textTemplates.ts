// The user's text templates, kept in the document's local storage.
export interface TextTemplate {
  id: string;
  name: string;
  content: string;
}

export const textTemplatesStorageKey = "quillora:text-templates";

export const defaultTextTemplates: readonly TextTemplate[] = [
  { id: "md-basic", name: "MD 基础模板", content: "# 标题\n\n---\n---\n\n正文内容\n\n- 列表项\n" },
  {
    id: "json-basic",
    name: "JSON 基础模板",
    content: '{\n  "title": "",\n  "description": "",\n  "tags": [],\n  "status": "active"\n}',
  },
  { id: "yaml-basic", name: "YAML 基础模板", content: "title:\ndescription:\ntags:\n  -\nstatus: active" },
  { id: "html-basic", name: "HTML 基础模板", content: "<div>\n  内容\n</div>" },
  { id: "text-basic", name: "TEXT 基础模板", content: "标题：\n说明：\n备注：\n注意：" },
];

const isTemplate = (value: unknown): value is TextTemplate =>
  typeof value === "object" &&
  value !== null &&
  typeof (value as TextTemplate).id === "string" &&
  typeof (value as TextTemplate).name === "string" &&
  typeof (value as TextTemplate).content === "string";

// No entry, an entry that is not a non-empty array of templates, or text that is not JSON: the defaults.
export function readTextTemplates(storage: Pick<Storage, "getItem">): TextTemplate[] {
  try {
    const stored: unknown = JSON.parse(storage.getItem(textTemplatesStorageKey) ?? "null");
    if (Array.isArray(stored) && stored.length > 0 && stored.every(isTemplate)) return stored;
  } catch {
    // Unreadable storage falls back to the defaults below.
  }
  return [...defaultTextTemplates];
}

export function writeTextTemplates(storage: Pick<Storage, "setItem">, templates: readonly TextTemplate[]): void {
  try {
    storage.setItem(textTemplatesStorageKey, JSON.stringify(templates));
  } catch {
    // A full or refused storage keeps the list for this window only.
  }
}
