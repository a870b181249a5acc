import { describe, expect, it } from "vitest";
import { renameSelectionRange, validateNodeName } from "../src/views/dialogs/nodeName";
import { placeMenu } from "../src/views/menus/menuPlacement";

describe("validateNodeName", () => {
  it.each([
    ["", "名称不能为空"],
    ["   ", "名称不能为空"],
    ["notes/x", "名称不能包含路径分隔符"],
    ["a\\b", "名称不能包含路径分隔符"],
    [".", "名称不能为 . 或 .."],
    [" .. ", "名称不能为 . 或 .."],
    ["...", ""],
    ["报告.final.md", ""],
  ])("should answer %j with %j", (typed, error) => {
    expect(validateNodeName(typed)).toBe(error);
  });
});

describe("rename selection", () => {
  it.each([
    ["报告.final.md", "file", "报告.final"],
    [".env", "file", ".env"],
    ["Makefile", "file", "Makefile"],
    ["v1.2", "directory", "v1.2"],
  ] as const)("should select in %s (%s) the part %s", (name, kind, selected) => {
    const [start, end] = renameSelectionRange(name, kind);
    expect(name.slice(start, end)).toBe(selected);
  });
});

describe("menu placement", () => {
  const viewport = { width: 1000, height: 700 };
  const menu = { width: 180, height: 240 };
  it.each([
    [100, 100, 100, 100],
    [995, 695, 1000 - 180 - 8, 700 - 240 - 8],
    [-20, 3, 8, 8],
  ])("should move a menu opened at (%d, %d) to (%d, %d)", (x, y, placedX, placedY) => {
    expect(placeMenu(x, y, menu, viewport)).toEqual({ x: placedX, y: placedY });
  });
});
