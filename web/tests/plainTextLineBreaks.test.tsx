// The plain-text editor edits a file as raw text: its text area shows every line break as LF, and
// the file gets its own line breaks back, untouched wherever the user did not type.
import { act, createRef } from "react";
import { createRoot } from "react-dom/client";
import { describe, expect, it, vi } from "vitest";
import { type PlainTextEditorApi, PlainTextEditor } from "../src/editor/PlainTextEditor";
import { withChangeInFileBreaks, withLineFeeds } from "../src/editor/lineBreaks";
import { changeBetween } from "../src/editor/plainTextPieces";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

describe("putting the file's line breaks back", () => {
  it.each([
    ["a key in a CRLF file", "EDITME\r\nalpha\r\n", "EDITMEZ\nalpha\n", "EDITMEZ\r\nalpha\r\n"],
    ["a new line in a CRLF file", "a\r\nb\r\n", "a\nnew\nb\n", "a\r\nnew\r\nb\r\n"],
    ["a new line in a lone-CR file", "a\rb\r", "a\nnew\nb\n", "a\rnew\rb\r"],
    ["mixed breaks away from the edit", "a\r\nb\nc\rd\r\n", "a\nb\nc\ndX\n", "a\r\nb\nc\rdX\r\n"],
    ["a joined line", "a\r\nb\r\nc", "ab\nc", "ab\r\nc"],
    ["an LF file", "a\nb", "a\nb\nc", "a\nb\nc"],
  ])("%s", (_name, file, edited, saved) => {
    expect(withLineFeeds(saved)).toBe(edited);
    expect(withChangeInFileBreaks(file, changeBetween(withLineFeeds(file), edited))).toBe(saved);
  });
});

describe("the plain-text editor", () => {
  it("keeps CRLF through typing, a toolbar command and undo", () => {
    const container = document.createElement("div");
    document.body.append(container);
    const root = createRoot(container);
    const api = createRef<PlainTextEditorApi>();
    const onChange = vi.fn((text: string) => show(text));
    const show = (text: string) => root.render(<PlainTextEditor ref={api} value={text} onChange={onChange} />);
    act(() => show("EDITME\r\nalpha\r\n"));
    const area = container.querySelector("textarea")!;
    expect(area.value).toBe("EDITME\nalpha\n");

    const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!;
    act(() => {
      setValue.call(area, "EDITMEZ\nalpha\n");
      area.setSelectionRange(7, 7);
      area.dispatchEvent(new Event("input", { bubbles: true }));
    });
    expect(onChange).toHaveBeenLastCalledWith("EDITMEZ\r\nalpha\r\n");

    area.setSelectionRange(8, 13);
    act(() => void api.current!.rememberSelection());
    act(() => void api.current!.insertText("beta"));
    expect(onChange).toHaveBeenLastCalledWith("EDITMEZ\r\nbeta\r\n");
    expect(area.value).toBe("EDITMEZ\nbeta\n");

    act(() => void api.current!.run("undo"));
    expect(onChange).toHaveBeenLastCalledWith("EDITMEZ\r\nalpha\r\n");
    act(() => void api.current!.run("undo"));
    expect(onChange).toHaveBeenLastCalledWith("EDITME\r\nalpha\r\n");
    act(() => void api.current!.run("redo"));
    expect(onChange).toHaveBeenLastCalledWith("EDITMEZ\r\nalpha\r\n");
    expect(area.value).toBe("EDITMEZ\nalpha\n");
    act(() => root.unmount());
  });
});
