import { startWindowDrag } from "../shell/windowDrag";

interface FileListHeaderProps {
  caption: string;
  title: string;
  count: number;
}

export function FileListHeader({ caption, title, count }: FileListHeaderProps) {
  return (
    <header className="file-list-header" onPointerDownCapture={startWindowDrag}>
      <div className="file-list-heading">
        <span className="file-list-caption">{caption}</span>
        <h1 className="file-list-title">{title}</h1>
      </div>
      <span className="file-list-count">{count}</span>
    </header>
  );
}
