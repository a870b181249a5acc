// The browser tells the view of a moved selection in a later task. A paste, cut or copy that
// comes first (a fast hand, a loaded machine: End then Ctrl+V, Shift+Home then Ctrl+X) would act
// where the caret was before. The view reads the page's selection first for keys; these events
// get the same. (Keys need nothing: the library reads it at each keydown.)
import type { EditorView } from "@milkdown/kit/prose/view";

export const domSelectionFirstEvents = ["paste", "cut", "copy"];

// The view's own reading of the page's selection and pending changes, which it otherwise runs
// when the browser's selection report arrives.
interface ViewWithObserver {
  domObserver: { flush: () => void };
}

export function readDomSelectionFirst(view: EditorView): false {
  // An input method's text is its own; the view reads the page when the composition ends.
  if (!view.composing) (view as unknown as ViewWithObserver).domObserver.flush();
  return false;
}
