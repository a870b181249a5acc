// In the order the switcher offers them; the colours of each live in the style sheet under its class.
export const paperThemes = [
  { id: "paper-white", label: "白纸", swatch: "#ffffff" },
  { id: "paper-yellow", label: "暖纸", swatch: "#fbf5df" },
  { id: "paper-gray", label: "灰白", swatch: "#f1f2f3" },
] as const;
