import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetDataStores } from "../src/data/storeReset";
import { DocumentFindBar } from "../src/views/documentFind/DocumentFindBar";
import { documentFindStore } from "../src/views/documentFind/documentFindStore";
import { findRangesInPaper } from "../src/views/documentFind/findRangesInPaper";

// The pane's document area with its paper, as the editor pane renders it.
function showPaper(html: string) {
  document.body.innerHTML = `<div class="editor-document"><article class="paper">${html}</article></div>`;
  return document.querySelector<HTMLElement>(".editor-document")!;
}

const found = (query: string) => findRangesInPaper(query).map((range) => range.toString());

// jsdom has no highlight registry: a small one stands in.
class FakeHighlight {
  ranges: Range[];
  constructor(...ranges: Range[]) {
    this.ranges = ranges;
  }
}
const registry = new Map<string, FakeHighlight>();
const painted = (name: string) => registry.get(name)?.ranges.map((range) => range.toString());

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  vi.stubGlobal("CSS", { highlights: registry });
  vi.stubGlobal("Highlight", FakeHighlight);
  Range.prototype.getBoundingClientRect ??= () => new DOMRect();
});

afterEach(() => {
  resetDataStores();
  vi.unstubAllGlobals();
  document.body.innerHTML = "";
});

describe("finding in the paper", () => {
  it.each([
    ["every case, not overlapping", "<p>Plan plan PLAN planplan</p>", "plan", ["Plan", "plan", "PLAN", "plan", "plan"]],
    ["an occurrence split across a bold part is not found", "<p>a<strong>b</strong> ab</p>", "ab", ["ab"]],
    ["controls, the editor's menu and the find bar are skipped", '<p>x</p><button>x</button><input value="x"><textarea>x</textarea><div class="editor-context-menu">x</div><div class="document-find-bar">x</div>', "x", ["x"]],
    ["a query is trimmed", "<p>任务 计划</p>", "  任务 ", ["任务"]],
    ["text whose lower case is longer keeps its own offsets", "<p>İstanbul stanbul</p>", "stanbul", ["stanbul", "stanbul"]],
    ["an empty query finds nothing", "<p>a</p>", "  ", []],
  ])("%s", (_case, html, query, texts) => {
    showPaper(html);
    expect(found(query)).toEqual(texts);
  });

  it("should find nothing without a paper", () => {
    document.body.innerHTML = "<p>plan</p>";
    expect(found("plan")).toEqual([]);
  });
});

describe("the find bar", () => {
  let root: Root;
  const mount = () => {
    const holder = document.createElement("div");
    document.body.append(holder);
    root = createRoot(holder);
    act(() => root.render(<DocumentFindBar />));
  };
  const bar = () => document.querySelector(".document-find-bar");
  const input = () => document.querySelector<HTMLInputElement>(".document-find-bar input")!;
  const countText = () => document.querySelector(".document-find-count")?.textContent;
  const press = (key: string, shiftKey = false) =>
    act(() => void input().dispatchEvent(new KeyboardEvent("keydown", { key, shiftKey, bubbles: true })));
  const type = (text: string) =>
    act(() => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input(), text);
      input().dispatchEvent(new Event("input", { bubbles: true }));
    });

  afterEach(() => act(() => root.unmount()));

  it("should step through the matches with wrap-around and paint all and the current one", () => {
    showPaper("<p>one alpha</p><p>two alpha</p><p>three alpha</p>");
    mount();
    act(() => documentFindStore.getState().openBar());
    type("alpha");
    expect(countText()).toBe("1/3");
    expect(painted("quillora-search")).toHaveLength(3);
    for (let step = 0; step < 3; step += 1) press("Enter");
    expect(countText()).toBe("1/3");
    press("Enter", true);
    expect(countText()).toBe("3/3");
    expect(registry.get("quillora-search-current")!.ranges[0].startContainer.textContent).toBe("three alpha");
  });

  it("should show 0/0 and disable both arrows for an empty query", () => {
    showPaper("<p>alpha</p>");
    mount();
    act(() => documentFindStore.getState().openBar());
    type("  ");
    expect(countText()).toBe("0/0");
    expect([...document.querySelectorAll<HTMLButtonElement>(".document-find-bar button")].map((button) => button.disabled)).toEqual([true, true, false]);
  });

  it("should remove every mark on Escape and keep the query when reopened", () => {
    showPaper("<p>alpha alpha</p>");
    mount();
    act(() => documentFindStore.getState().openBar());
    type("alpha");
    press("Escape");
    expect(bar()).toBeNull();
    expect(registry.size).toBe(0);
    act(() => documentFindStore.getState().openBar());
    expect(input().value).toBe("alpha");
    expect(document.activeElement).toBe(input());
  });

  it("should keep its presses from the views behind it", () => {
    showPaper("<p>alpha</p>");
    mount();
    act(() => documentFindStore.getState().openBar());
    const behind = vi.fn();
    document.body.addEventListener("keydown", behind);
    document.body.addEventListener("mousedown", behind);
    press("a");
    act(() => void bar()!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    expect(behind).not.toHaveBeenCalled();
  });
});

describe("a workspace hit handed to the pane", () => {
  it("should find from the first occurrence and scroll it to 35 % of the view, the bar closed", () => {
    const area = showPaper("<p>intro</p><p>the 任务 here</p><p>任务 again</p>");
    Object.defineProperty(area, "clientHeight", { value: 400 });
    area.scrollTop = 100;
    area.getBoundingClientRect = () => new DOMRect(0, 50, 600, 400);
    const rangeTop = vi.spyOn(Range.prototype, "getBoundingClientRect").mockReturnValue(new DOMRect(10, 650, 30, 20));
    area.scrollTo = vi.fn() as typeof area.scrollTo;
    const find = documentFindStore.getState();
    find.receiveSearchOpen({ fileId: "/n/a.md", query: "任务", matchText: "任务", firstMatchLine: 3, firstMatchColumn: 1, firstMatchByte: 20 });
    find.applyPendingRequest("/n/other.md");
    expect(documentFindStore.getState()).toMatchObject({ count: 0, pendingRequest: { fileId: "/n/a.md" } });
    find.applyPendingRequest("/n/a.md");
    expect(documentFindStore.getState()).toMatchObject({ open: false, query: "任务", count: 2, index: 0, pendingRequest: null });
    expect(area.scrollTo).toHaveBeenCalledWith({ top: 100 + 600 - 140, behavior: "smooth" });
    rangeTop.mockRestore();
  });
});
