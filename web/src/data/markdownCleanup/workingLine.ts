// One line of the document while the clean-up passes work on it.

export type HeadingKind = "html" | "markdown" | "bold" | "colon" | "numbered" | "styled";

export interface HeadingCandidate {
  /** The line's position among the working lines. */
  index: number;
  /** 1 to 6, as the source wrote or implied it. */
  rawLevel: number;
  /** The heading's words, without heading marks. */
  text: string;
  kind: HeadingKind;
}

export interface WorkingLine {
  text: string;
  /** Code, front matter and wrapped structure: no later pass may change it. */
  protected: boolean;
  heading?: HeadingCandidate;
}

export const protectedLine = (text: string): WorkingLine => ({ text, protected: true });
