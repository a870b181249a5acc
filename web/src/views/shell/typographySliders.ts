import type { EditorLayout } from "../../data/layoutSettingsStore";

export interface TypographySlider {
  field: keyof EditorLayout;
  min: number;
  max: number;
  step: number;
  label: (value: number) => string;
}

export const typographySliders: TypographySlider[] = [
  { field: "fontSize", min: 0, max: 24, step: 1, label: (v) => `字号 ${v}px` },
  { field: "lineHeight", min: 0.7, max: 2.35, step: 0.05, label: (v) => `行高 ${v.toFixed(2)}` },
  { field: "paragraphSpacing", min: -14, max: 28, step: 0.5, label: (v) => `上下间距 ${v.toFixed(1)}px` },
  { field: "letterSpacing", min: -0.4, max: 1.4, step: 0.1, label: (v) => `字间距 ${v.toFixed(1)}px` },
  { field: "horizontalPadding", min: 8, max: 96, step: 2, label: (v) => `左右边距 ${v}px` },
  { field: "lineWidth", min: 0, max: 80, step: 2, label: (v) => (v > 0 ? `行宽 ${v} 字` : "行宽 不限") },
];
