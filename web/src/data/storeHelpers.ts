// Small helpers the stores of the data layer share.

const encoder = new TextEncoder();

export function utf8ByteLength(text: string): number {
  return encoder.encode(text).length;
}

// A failure's message as the views show it: the host rejects with a plain string.
export function errorMessage(failure: unknown): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error) return failure.message;
  return String(failure);
}

export function withoutKey<V>(map: Readonly<Record<string, V>>, key: string): Record<string, V> {
  if (!(key in map)) return map as Record<string, V>;
  const copy = { ...map };
  delete copy[key];
  return copy;
}

// Keeps the `limit` entries used last. On equal times the later inserted one counts as newer.
export function keepMostRecent<E extends { lastAccessedAt: number }>(entries: Readonly<Record<string, E>>, limit: number): Record<string, E> {
  const newestFirst = Object.entries(entries)
    .reverse()
    .sort(([, a], [, b]) => b.lastAccessedAt - a.lastAccessedAt);
  if (newestFirst.length <= limit) return entries as Record<string, E>;
  return Object.fromEntries(newestFirst.slice(0, limit));
}

// The version key of a file: its path and its modification time.
export function versionKey(file: { path: string; updatedAt?: string | null }): string {
  return `${file.path}::${file.updatedAt ?? ""}`;
}
