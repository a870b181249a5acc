// Cuts a large pasted text into slices of whole lines for the editor to take in one task each.
// The text goes in as plain paragraphs: each line a line of its paragraph (joined by hard
// breaks, as the editor shows the lines of a note), a run of blank lines between two lines a
// paragraph break. A slice is a list of paragraphs, each a list of lines; its first paragraph
// continues the one the previous slice ended in (the caret's paragraph, for the first slice):
// a first line "" there stands for the line break before the slice's first line.

export type PasteSlice = string[][];

export interface SliceLimits {
  lines: number;
  // A slice ends once it holds this many characters; a longer line is a slice of its own.
  chars: number;
}

const isBlank = (line: string) => /^[ \t]*$/.test(line);

export function pasteSlices(text: string, limits: SliceLimits): PasteSlice[] {
  const lines = text.replace(/\r\n?/g, "\n").split("\n");
  const slices: PasteSlice[] = [];
  let slice: PasteSlice = [[lines[0]]];
  let linesInSlice = 1;
  let charsInSlice = lines[0].length;
  let index = 1;
  while (index < lines.length) {
    // Blank lines between two lines part paragraphs; the last line is always kept.
    let next = index;
    while (next < lines.length - 1 && isBlank(lines[next])) next += 1;
    const line = lines[next];
    const paragraphBreak = next > index;
    if (linesInSlice >= limits.lines || charsInSlice + line.length > limits.chars) {
      slices.push(slice);
      slice = paragraphBreak ? [[], [line]] : [["", line]];
      linesInSlice = 0;
      charsInSlice = 0;
    } else if (paragraphBreak) slice.push([line]);
    else slice[slice.length - 1].push(line);
    linesInSlice += 1;
    charsInSlice += line.length;
    index = next + 1;
  }
  slices.push(slice);
  return slices;
}
