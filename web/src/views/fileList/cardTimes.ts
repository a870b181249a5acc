const hourMs = 3_600_000;

// Made once: building a formatter is what costs, and every card formats its dates at each render.
const monthDay = new Intl.DateTimeFormat("zh-CN", { month: "short", day: "numeric" });
const dateTime = new Intl.DateTimeFormat("zh-CN", {
  year: "numeric",
  month: "2-digit",
  day: "2-digit",
  hour: "2-digit",
  minute: "2-digit",
  hour12: false,
});

function parseTime(time: string | null | undefined): number | null {
  if (!time) return null;
  const ms = Date.parse(time);
  return Number.isNaN(ms) ? null : ms;
}

export function formatRelativeTime(time: string | null | undefined, now: number = Date.now()): string {
  const ms = parseTime(time);
  if (ms === null) return "刚刚";
  const hours = Math.floor((now - ms) / hourMs);
  if (hours < 1) return "刚刚";
  if (hours < 24) return `${hours} 小时前`;
  const days = Math.floor(hours / 24);
  if (days < 8) return `${days} 天前`;
  return monthDay.format(ms);
}

export function formatCardDateTime(time: string | null | undefined): string {
  const ms = parseTime(time);
  if (ms === null) return "未知";
  return dateTime.format(ms);
}
