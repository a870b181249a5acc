// A text area turns every CR LF and lone CR into LF. The plain-text editor shows the text that
// way and puts the file's own line breaks back around each edit, so a file keeps its bytes
// wherever the user did not type.
import { type TextChange, applyChange } from "./plainTextPieces";

export const withLineFeeds = (text: string) => text.replace(/\r\n?/g, "\n");

// Where the character at `offset` of withLineFeeds(text) stands in `text`.
function offsetInText(text: string, offset: number): number {
  let crlfs = 0;
  for (const match of text.matchAll(/\r\n/g)) {
    if (match.index - crlfs >= offset) break;
    crlfs += 1;
  }
  return offset + crlfs;
}

// `change` was made in withLineFeeds(text); the result is `text` with the same change, its new
// line breaks in the file's first kind.
export function withChangeInFileBreaks(text: string, change: TextChange): string {
  if (!text.includes("\r")) return applyChange(text, change);
  const lineBreak = /\r\n|\r|\n/.exec(text)![0];
  const start = offsetInText(text, change.start);
  const end = offsetInText(text, change.start + change.removed.length);
  return text.slice(0, start) + change.inserted.replace(/\n/g, lineBreak) + text.slice(end);
}
