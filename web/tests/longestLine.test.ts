// The longest line decides whether a file can be edited here: CR LF ends count as line ends.
import { describe, expect, it } from "vitest";
import { longestLineChars } from "../src/views/editor/openFile";

describe("the longest line of a text", () => {
  it.each<[string, string, number]>([
    ["empty", "", 0],
    ["one line without an end", "abcd", 4],
    ["the longest in the middle, LF ends", "ab\nabcdef\nabc\n", 6],
    ["CR LF ends are not part of a line", "abc\r\nab\r\n", 3],
  ])("%s", (_name, text, longest) => {
    expect(longestLineChars(text)).toBe(longest);
  });
});
