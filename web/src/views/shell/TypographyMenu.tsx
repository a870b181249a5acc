import { useCallback, useRef, useState } from "react";
import { AlignJustify, ChevronDown } from "lucide-react";
import { useStore } from "zustand";
import { layoutSettingsStore } from "../../data/layoutSettingsStore";
import { useDismiss } from "../common/useDismiss";
import { showToast } from "./toast";
import { typographySliders } from "./typographySliders";

export function TypographyMenu() {
  const [open, setOpen] = useState(false);
  const layout = useStore(layoutSettingsStore, (state) => state.customEditorLayout);
  const ref = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setOpen(false), []);
  useDismiss(ref, open, close);

  const saveAsDefault = async () => {
    try {
      await layoutSettingsStore.getState().saveCustomEditorLayoutAsDefault();
      showToast("已设为默认排版");
    } catch {
      showToast("设为默认失败");
    }
  };

  return (
    <div className="typography-menu" ref={ref}>
      <button
        type="button"
        className="icon-button typography-button"
        title="排版设置"
        aria-label="排版设置"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        <AlignJustify size={14} aria-hidden />
        <span>排版</span>
        <ChevronDown size={11} aria-hidden />
      </button>
      {open && (
        <div className="typography-panel" role="dialog" aria-label="排版设置">
          {typographySliders.map((slider) => (
            <label key={slider.field} className="typography-slider">
              <span>{slider.label(layout[slider.field])}</span>
              <input
                type="range"
                min={slider.min}
                max={slider.max}
                step={slider.step}
                value={layout[slider.field]}
                onChange={(event) =>
                  layoutSettingsStore.getState().setCustomEditorLayout({ [slider.field]: Number(event.target.value) })
                }
              />
            </label>
          ))}
          <button type="button" className="typography-save" onClick={() => void saveAsDefault()}>
            设为默认
          </button>
        </div>
      )}
    </div>
  );
}
