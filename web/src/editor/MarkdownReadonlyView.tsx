import { Fragment, createElement, memo, useMemo } from "react";
import { type ReadonlyBlock, parseReadonlyBlocks } from "./readonlyBlocks";
import { NotePathContext } from "./ReadonlyImage";
import { renderInlineMarkdown } from "./renderInlineMarkdown";

const marked = (text: string) => ({ "data-qx-readonly-block": "true", "data-qx-text": text });

const inlineLines = (lines: readonly string[]) =>
  lines.map((line, index) => (
    <Fragment key={index}>
      {index > 0 && <br />}
      {renderInlineMarkdown(line)}
    </Fragment>
  ));

function ReadonlyBlockView({ block }: { block: ReadonlyBlock }) {
  switch (block.kind) {
    case "code":
      return (
        <pre {...marked(block.marker)} data-language={block.language}>
          <code>{block.content}</code>
        </pre>
      );
    case "heading":
      return createElement(`h${block.level}`, marked(block.marker), renderInlineMarkdown(block.text));
    case "rule":
      return <hr />;
    case "quote":
      return (
        <blockquote {...marked(block.marker)}>
          {block.lines.map((line, index) => (
            <p key={index}>{renderInlineMarkdown(line)}</p>
          ))}
        </blockquote>
      );
    case "list": {
      const items = block.items.map((item, index) => (
        <li key={index} className={block.tasks ? "task-list-item" : undefined}>
          {block.tasks && <input type="checkbox" checked={item.checked === true} disabled readOnly />}
          {renderInlineMarkdown(item.text)}
        </li>
      ));
      const props = { ...marked(block.marker), className: block.tasks ? "contains-task-list" : undefined };
      return block.ordered ? <ol {...props}>{items}</ol> : <ul {...props}>{items}</ul>;
    }
    case "paragraph":
      return <p {...marked(block.marker)}>{inlineLines(block.lines)}</p>;
  }
}

interface MarkdownReadonlyViewProps {
  markdown: string;
  // The note's path, from which its pictures' relative addresses are taken.
  notePath?: string;
  emptyText?: string;
}

export const MarkdownReadonlyView = memo(function MarkdownReadonlyView({ markdown, notePath = "", emptyText = "暂无内容" }: MarkdownReadonlyViewProps) {
  const blocks = useMemo(() => parseReadonlyBlocks(markdown), [markdown]);
  return (
    <NotePathContext.Provider value={notePath}>
      <div className="markdown-rendered-viewer">
        {blocks.length === 0 ? <p>{emptyText}</p> : blocks.map((block, index) => <ReadonlyBlockView key={index} block={block} />)}
      </div>
    </NotePathContext.Provider>
  );
});
