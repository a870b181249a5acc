// The inline HTML that stores a coloured highlight in Markdown: <span style="color:…;background-color:…">.
export const defaultHighlightBackground = "#F6E4A6";

export interface HighlightColors {
  backgroundColor: string;
  textColor: string | null;
}

const styleAttribute = /\sstyle\s*=\s*(?:"([^"]*)"|'([^']*)')/i;
const backgroundProperty = /background-color\s*:\s*([^;]*)/i;
// "color:" at the start of the style or right after a ";", so background-color never counts.
const textColorProperty = /(?:^|;)\s*color\s*:\s*([^;]*)/i;
const safeColor = /^(?:#[0-9a-f]{3,8}|rgba?\([^)]*\))$/i;

export function spanStyleOf(openTag: string): string | null {
  const match = styleAttribute.exec(openTag);
  return match ? (match[1] ?? match[2]) : null;
}

// The colours a style text sets, as written (trimmed); null without a background colour.
export function highlightColorsOf(style: string): HighlightColors | null {
  const backgroundColor = backgroundProperty.exec(style)?.[1].trim();
  if (!backgroundColor) return null;
  return { backgroundColor, textColor: textColorProperty.exec(style)?.[1].trim() || null };
}

export const highlightStyleText = (textColor: string | null | undefined, backgroundColor: string) =>
  `${textColor ? `color:${textColor};` : ""}background-color:${backgroundColor}`;

export const highlightSpanOpenTag = (textColor: string | null | undefined, backgroundColor: string) =>
  `<span style="${highlightStyleText(textColor, backgroundColor)}">`;

// Colours from a note reach the page only as hex or rgb()/rgba() values, never as url() or other CSS.
export function sanitizedHighlightColors(style: string): { backgroundColor?: string; color?: string } {
  const pick = (value: string | undefined) => {
    const trimmed = value?.trim();
    return trimmed && safeColor.test(trimmed) ? trimmed : undefined;
  };
  return {
    backgroundColor: pick(backgroundProperty.exec(style)?.[1]),
    color: pick(textColorProperty.exec(style)?.[1]),
  };
}
