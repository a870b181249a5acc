// The clean-up report: how often each kind of change or warning happened,
// in the order each kind was first seen.

export type ChangeType =
  | "lineEnding"
  | "trailingWhitespace"
  | "blankWhitespace"
  | "br"
  | "emptySpan"
  | "htmlHeading"
  | "headingLevel"
  | "headingSyntax"
  | "headingHierarchy"
  | "falseCodeFence"
  | "structureFence"
  | "separator"
  | "emptyLines"
  | "spanStyle";

export type WarningType = "nonStandardHtmlStyle" | "complexHtml";

export interface CleanupItem<T extends string = string> {
  type: T;
  count: number;
  description: string;
}

const changeDescriptions: Record<ChangeType, string> = {
  lineEnding: "统一换行格式",
  trailingWhitespace: "删除行尾多余空格",
  blankWhitespace: "清理只有空格的空行",
  br: "独立 br 转为 Markdown 空行",
  emptySpan: "删除空 span",
  htmlHeading: "HTML 标题转为 Markdown 标题",
  headingLevel: "标题层级压缩为 Quillora 四档标题",
  headingSyntax: "清理标题多余符号",
  headingHierarchy: "按正文结构压缩标题层级",
  falseCodeFence: "普通说明文字代码块转回 Markdown 正文",
  structureFence: "结构化内容转为等宽结构块",
  separator: "超长分割线转为 ---",
  emptyLines: "连续空行压缩",
  spanStyle: "清理 span 中非 Quillora 标准样式",
};

const warningDescriptions: Record<WarningType, string> = {
  nonStandardHtmlStyle: "发现非标准 HTML 样式，已按 Quillora 白名单处理",
  complexHtml: "发现复杂 HTML 标签，第一版暂不处理",
};

class Tally<T extends string> {
  // A Map keeps insertion order, which is the order of first counting.
  private readonly counts = new Map<T, number>();

  constructor(private readonly descriptions: Record<T, string>) {}

  add(type: T, count = 1): void {
    if (count <= 0) return;
    this.counts.set(type, (this.counts.get(type) ?? 0) + count);
  }

  items(): CleanupItem<T>[] {
    return [...this.counts].map(([type, count]) => ({ type, count, description: this.descriptions[type] }));
  }
}

export class CleanupReport {
  readonly changes = new Tally<ChangeType>(changeDescriptions);
  readonly warnings = new Tally<WarningType>(warningDescriptions);

  change(type: ChangeType, count = 1): void {
    this.changes.add(type, count);
  }

  warn(type: WarningType, count = 1): void {
    this.warnings.add(type, count);
  }
}
