import { useStore } from "zustand";
import { themeStore } from "../../data/themeStore";
import { paperThemes } from "./paperThemes";

export function PaperThemeSwitcher() {
  const theme = useStore(themeStore, (state) => state.theme);
  return (
    <div className="theme-switcher" role="group" aria-label="编辑器纸张主题">
      {paperThemes.map((paper) => (
        <button
          key={paper.id}
          type="button"
          className={`theme-swatch${paper.id === theme ? " is-active" : ""}`}
          style={{ background: paper.swatch }}
          title={paper.label}
          aria-label={paper.label}
          aria-pressed={paper.id === theme}
          onClick={() => themeStore.getState().setTheme(paper.id)}
        />
      ))}
    </div>
  );
}
