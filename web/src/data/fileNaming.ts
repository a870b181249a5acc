// Names the front end gives before it asks the host to create or rename, or alone in browser mode.
import { fileExtension } from "./fileKinds";

const weekdayNames = ["星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"];
const twoDigits = (value: number) => String(value).padStart(2, "0");

// Only for nodes made without the host.
export function makeLocalId(prefix: string): string {
  return `${prefix}-${Date.now()}-${Math.round(Math.random() * 1000)}`;
}

export function dateNoteName(date: Date = new Date()): string {
  return `${date.getFullYear()}年${twoDigits(date.getMonth() + 1)}月${twoDigits(date.getDate())}日${weekdayNames[date.getDay()]}`;
}

// A sibling file or folder of either name blocks a candidate.
export function uniqueDateNoteName(siblings: ReadonlyArray<{ name: string }>): string {
  const base = dateNoteName();
  const taken = new Set(siblings.map((sibling) => sibling.name));
  for (let n = 0; n <= 9999; n += 1) {
    const candidate = n === 0 ? base : `${base}-${n}`;
    if (!taken.has(`${candidate}.md`) && !taken.has(candidate)) return `${candidate}.md`;
  }
  return `${base}-${Date.now()}.md`;
}

export function newNoteFileName(typedName: string): string {
  const name = typedName.trim() || dateNoteName();
  return name.includes(".") ? name : `${name}.md`;
}

export function newNoteExtension(name: string): string {
  return fileExtension(name || "未命名.md") || "md";
}

export function renameTargetName(oldName: string, typed: string): string {
  const input = typed.trim();
  if (!input) return oldName;
  if (input.includes(".")) return input;
  const dot = oldName.lastIndexOf(".");
  return dot >= 0 ? input + oldName.slice(dot) : input;
}

// A leading dot starts a hidden name, not an extension.
export function splitStemAndExtension(name: string): { stem: string; extension: string } {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? { stem: name.slice(0, dot), extension: name.slice(dot) } : { stem: name, extension: "" };
}

export function duplicateName(name: string, siblingNames: ReadonlyArray<string> = []): string {
  const { stem, extension } = splitStemAndExtension(name);
  const taken = new Set(siblingNames);
  let candidate = `${stem} 副本${extension}`;
  for (let n = 2; taken.has(candidate); n += 1) candidate = `${stem} 副本 ${n}${extension}`;
  return candidate;
}

const dateTimeFormat = new Intl.DateTimeFormat("zh-CN", {
  year: "numeric",
  month: "2-digit",
  day: "2-digit",
  hour: "2-digit",
  minute: "2-digit",
  hourCycle: "h23",
});

export function formatDateTime(iso: string | null | undefined): string {
  if (!iso) return "";
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return "";
  const parts = dateTimeFormat.formatToParts(date);
  const part = (type: Intl.DateTimeFormatPartTypes) => parts.find((p) => p.type === type)?.value ?? "";
  return `${part("year")}年${part("month")}月${part("day")}日 ${part("hour")}:${part("minute")}`;
}

// Home folders, on macOS and on Linux, shown as "~".
export function abbreviateHomePath(path: string): string {
  return path.replace(/^\/(?:Users|home)\/[^/]+/, "~");
}
