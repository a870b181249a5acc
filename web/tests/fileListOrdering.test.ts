import { describe, expect, it } from "vitest";
import { sortFileEntries } from "../src/views/fileList/sortFileEntries";
import type { SortMode } from "../src/data/fileListStore";
import { formatCardDateTime, formatRelativeTime } from "../src/views/fileList/cardTimes";

const file = (name: string, updatedAt: string | null, pinned = false, createdAt: string | null = null) => ({
  name,
  path: `/w/${name}`,
  updatedAt,
  createdAt,
  pinned,
});

describe("sortFileEntries", () => {
  const files = [
    file("b.md", "2026-06-20T00:00:00+00:00", false, "2026-06-01T00:00:00+00:00"),
    file("a.md", "2026-06-22T00:00:00+00:00", false, "2026-06-03T00:00:00+00:00"),
    file("c.md", "2026-06-01T00:00:00+00:00", true, "2026-06-02T00:00:00+00:00"),
    file("n.md", null),
  ];
  const cases: Array<[SortMode, string[]]> = [
    ["updatedAt-desc", ["c.md", "a.md", "b.md", "n.md"]],
    ["updatedAt-asc", ["c.md", "n.md", "b.md", "a.md"]],
    ["createdAt-desc", ["c.md", "a.md", "b.md", "n.md"]],
    ["createdAt-asc", ["c.md", "n.md", "b.md", "a.md"]],
    ["name-asc", ["c.md", "a.md", "b.md", "n.md"]],
    ["name-desc", ["c.md", "n.md", "b.md", "a.md"]],
    ["path", ["c.md", "a.md", "b.md", "n.md"]],
    ["unknown" as SortMode, ["c.md", "a.md", "b.md", "n.md"]],
  ];
  it.each(cases)("should order pinned first, then by %s", (mode, names) => {
    expect(sortFileEntries(files, mode).map((f) => f.name)).toEqual(names);
  });

  it("should keep tree order among equals and leave its input alone", () => {
    const same = [file("x", "t"), file("y", "t"), file("z", "t")];
    const before = same.map((f) => f.name);
    expect(sortFileEntries(same, "updatedAt-desc").map((f) => f.name)).toEqual(["x", "y", "z"]);
    expect(same.map((f) => f.name)).toEqual(before);
  });

  it("should compare Chinese names by Chinese collation", () => {
    const names = sortFileEntries([file("周报.md", null), file("阿里.md", null), file("笔记.md", null)], "name-asc");
    expect(names.map((f) => f.name)).toEqual(["阿里.md", "笔记.md", "周报.md"]);
  });
});

describe("card times", () => {
  const now = Date.parse("2026-06-23T12:00:00Z");
  const ago = (ms: number) => new Date(now - ms).toISOString();
  const minute = 60_000;
  const hour = 60 * minute;
  it.each([
    [null, "刚刚"],
    ["not a time", "刚刚"],
    [ago(59 * minute), "刚刚"],
    [ago(-5 * hour), "刚刚"],
    [ago(hour), "1 小时前"],
    [ago(23 * hour + 59 * minute), "23 小时前"],
    [ago(25 * hour), "1 天前"],
    [ago(7 * 24 * hour + 23 * hour), "7 天前"],
    [ago(8 * 24 * hour), "6月15日"],
  ])("should show %s as %s", (time, text) => {
    expect(formatRelativeTime(time, now)).toBe(text);
  });

  it("should write card date-times with a four-digit year and a 24-hour clock", () => {
    const local = new Date(2026, 5, 23, 16, 36).toISOString();
    expect(formatCardDateTime(local)).toBe("2026/06/23 16:36");
    expect(formatCardDateTime(null)).toBe("未知");
  });
});
