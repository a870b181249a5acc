import { type Ref, memo, useMemo } from "react";
import type { TextPiece } from "./plainTextPieces";
import type { TextSelection } from "./textTransforms";

// Case-insensitive, left to right, not overlapping.
export function findQueryRanges(text: string, query: string): TextSelection[] {
  const needle = query.trim().toLocaleLowerCase();
  if (!needle) return [];
  const haystack = text.toLocaleLowerCase();
  const ranges: TextSelection[] = [];
  for (let at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.length)) {
    ranges.push({ start: at, end: at + needle.length });
  }
  return ranges;
}

// A query never holds a line break, so no mark spans two pieces.
const MirrorPiece = memo(function MirrorPiece({ text, query, held }: { text: string; query: string; held: boolean }) {
  const parts = useMemo(() => {
    const output: (string | JSX.Element)[] = [];
    let last = 0;
    for (const range of findQueryRanges(text, query)) {
      output.push(text.slice(last, range.start), <mark key={range.start}>{text.slice(range.start, range.end)}</mark>);
      last = range.end;
    }
    // The line feed makes an empty last line a line.
    output.push(text.slice(last), "\n");
    return output;
  }, [text, query]);
  return <div className={`plain-text-piece${held ? " is-held" : ""}`}>{parts}</div>;
});

interface PlainTextMirrorProps {
  pieces: readonly TextPiece[];
  // Pieces [first, last) are in the text area in front, which draws their text.
  held: readonly [number, number];
  query: string;
  mirrorRef: Ref<HTMLDivElement>;
}

// The text as the page draws it, one block per piece, with the find marks.
export function PlainTextMirror({ pieces, held, query, mirrorRef }: PlainTextMirrorProps) {
  return (
    <div ref={mirrorRef} className="plain-text-mirror" aria-hidden="true">
      {pieces.map((piece, index) => (
        <MirrorPiece key={piece.id} text={piece.text} query={query} held={index >= held[0] && index < held[1]} />
      ))}
    </div>
  );
}
