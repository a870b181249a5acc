const hourMs = 3_600_000;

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
  return new Date(ms).toLocaleDateString("zh-CN", { month: "short", day: "numeric" });
}

export function formatCardDateTime(time: string | null | undefined): string {
  const ms = parseTime(time);
  if (ms === null) return "未知";
  return new Date(ms).toLocaleString("zh-CN", {
    year: "numeric",
    month: "2-digit",
    day: "2-digit",
    hour: "2-digit",
    minute: "2-digit",
    hour12: false,
  });
}
