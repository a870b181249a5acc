import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ToastHost } from "../src/views/shell/ToastHost";
import { showKeptWordsToast, showToast, toastDurationMs } from "../src/views/shell/toast";

let root: Root;

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  vi.useFakeTimers();
  document.body.innerHTML = '<div id="app"></div><div id="toast-root"></div>';
  root = createRoot(document.getElementById("app")!);
  act(() => root.render(<ToastHost />));
});

afterEach(() => {
  act(() => root.unmount());
  vi.useRealTimers();
  document.body.innerHTML = "";
});

const shown = () => [...document.querySelectorAll("#toast-root .toast")].map((toast) => toast.textContent);
const wait = (ms: number) => act(() => vi.advanceTimersByTime(ms));

describe("toasts", () => {
  it("should replace an ordinary message with the next one at once", () => {
    act(() => {
      showToast("第一条");
      showToast("第二条");
    });
    expect(shown()).toEqual(["第二条"]);
    wait(toastDurationMs);
    expect(shown()).toEqual([]);
  });

  it("should show where the user's words went its full time, the ordinary message that came meanwhile after it", () => {
    act(() => {
      showKeptWordsToast("未保存的内容已写回 note.md");
      showToast("已新建 Markdown 笔记");
    });
    expect(shown()).toEqual(["未保存的内容已写回 note.md"]);
    wait(toastDurationMs);
    expect(shown()).toEqual(["已新建 Markdown 笔记"]);
    wait(toastDurationMs);
    expect(shown()).toEqual([]);
  });

  it("should let a later message about kept words replace an earlier one", () => {
    act(() => {
      showKeptWordsToast("另一版本已备份为 a");
      showKeptWordsToast("另一版本已备份为 b");
    });
    expect(shown()).toEqual(["另一版本已备份为 b"]);
  });
});
