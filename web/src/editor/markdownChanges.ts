// Reports the document's Markdown a moment after the last edit. Serialising a long note takes
// long, so it runs once typing pauses, never when the editor is created, and at once on demand
// (before anything reads the note's text). That an edit happened is told at once (`onEdit`).
// Slices of a long note going in are no edit: `toMarkdown` gives the whole note at any time.
import type { Node } from "@milkdown/kit/prose/model";
import { Plugin, PluginKey } from "@milkdown/kit/prose/state";
import type { EditorView } from "@milkdown/kit/prose/view";
import { $prose } from "@milkdown/kit/utils";

const reportDelayMs = 250;

export interface MarkdownChanges {
  plugin: ReturnType<typeof $prose>;
  // Reports an edit not reported yet now; its Markdown, or null when there is none.
  flush: () => string | null;
  // Takes the document as it stands for the note's own text: no edit to report.
  markUnchanged: () => void;
}

// `openedMarkdown` is what the file held when opened: a document that prints as that is no edit.
export function markdownChanges(
  toMarkdown: (doc: Node) => string,
  openedMarkdown: string,
  onMarkdown: (markdown: string) => void,
  onEdit: () => void,
  isAppending: () => boolean,
): MarkdownChanges {
  let view: EditorView | null = null;
  let reportedDoc: Node | null = null;
  let lastMarkdown = openedMarkdown;
  let timer: number | undefined;

  const report = (): string | null => {
    window.clearTimeout(timer);
    timer = undefined;
    if (!view || view.isDestroyed) return null;
    const { doc } = view.state;
    if (doc === reportedDoc || (reportedDoc && doc.eq(reportedDoc))) return null;
    reportedDoc = doc;
    const markdown = toMarkdown(doc);
    if (markdown === lastMarkdown) return null;
    lastMarkdown = markdown;
    onMarkdown(markdown);
    return markdown;
  };

  const plugin = $prose(() => {
    return new Plugin({
      key: new PluginKey("QUILLORA_MARKDOWN_CHANGES"),
      view: (editorView) => {
        view = editorView;
        reportedDoc = editorView.state.doc;
        return {
          update: (updated, previous) => {
            if (isAppending() || updated.state.doc.eq(previous.doc)) return;
            onEdit();
            window.clearTimeout(timer);
            timer = window.setTimeout(report, reportDelayMs);
          },
          destroy: () => {
            window.clearTimeout(timer);
            view = null;
          },
        };
      },
    });
  });

  const markUnchanged = () => {
    window.clearTimeout(timer);
    timer = undefined;
    if (view) reportedDoc = view.state.doc;
  };

  return { plugin, flush: report, markUnchanged };
}
