// A text area turns every CR LF and lone CR into LF. The plain-text editor shows the text that
// way and puts the file's own line breaks back around each edit, so a file keeps its bytes
// wherever the user did not type.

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

// `edited` is withLineFeeds(text) after an edit; the result is `text` with the same edit, its
// new line breaks in the file's first kind.
export function withFileLineBreaks(text: string, edited: string): string {
  const shown = withLineFeeds(text);
  if (shown === text) return edited;
  let start = 0;
  while (start < shown.length && start < edited.length && shown[start] === edited[start]) start += 1;
  let end = 0;
  while (end < shown.length - start && end < edited.length - start && shown[shown.length - 1 - end] === edited[edited.length - 1 - end]) end += 1;
  const lineBreak = /\r\n|\r|\n/.exec(text)![0];
  const typed = edited.slice(start, edited.length - end).replace(/\n/g, lineBreak);
  return text.slice(0, offsetInText(text, start)) + typed + text.slice(offsetInText(text, shown.length - end));
}
