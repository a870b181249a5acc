// Creation is asynchronous: an editor unmounted before it was created is still destroyed, and
// no callback runs after the unmount.
import { act } from "react";
import { createRoot } from "react-dom/client";
import { describe, expect, it, vi } from "vitest";
import { MarkdownEditor, loadMarkdownEditorLibrary } from "../src/editor/MarkdownEditor";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const settle = () => new Promise((resolve) => setTimeout(resolve, 400));

function mount(props: Partial<Parameters<typeof MarkdownEditor>[0]> = {}) {
  const container = document.createElement("div");
  document.body.append(container);
  const root = createRoot(container);
  const callbacks = { onChange: vi.fn(), onReady: vi.fn(), onVisualReady: vi.fn() };
  act(() => root.render(<MarkdownEditor value={"a\nb"} notePath="/notes/a.md" {...callbacks} {...props} />));
  return { container, root, callbacks };
}

describe("the editor's life", { timeout: 60_000 }, () => {
  it("gives its commands once created and takes them back when unmounted", async () => {
    await loadMarkdownEditorLibrary();
    const { container, root, callbacks } = mount({ readOnly: true });
    await act(settle);
    expect(callbacks.onReady).toHaveBeenCalledTimes(1);
    expect(callbacks.onReady.mock.calls[0][0]).toEqual(expect.objectContaining({ run: expect.any(Function) }));
    expect(container.querySelector(".milkdown-host.is-readonly .ProseMirror")?.getAttribute("contenteditable")).toBe("false");
    act(() => root.unmount());
    expect(callbacks.onReady).toHaveBeenLastCalledWith(null);
  });

  it("runs no callback after an unmount that came while it was being created", async () => {
    const { root, callbacks } = mount();
    // A few turns of the microtask queue: the library is loaded and creation has begun.
    for (let turn = 0; turn < 5; turn += 1) await Promise.resolve();
    expect(callbacks.onReady.mock.calls).toEqual([]);
    act(() => root.unmount());
    await act(settle);
    expect(callbacks.onReady.mock.calls).toEqual([[null]]);
    expect(callbacks.onVisualReady).not.toHaveBeenCalled();
    expect(callbacks.onChange).not.toHaveBeenCalled();
  });
});
