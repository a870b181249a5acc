// Says where the app put words that another program's change would have lost.
import { useEffect } from "react";
import { lastPathSegment } from "../../data/fileKinds";
import { type WordsKeptDetail, wordsKeptEvent } from "../../data/openDocumentStore";
import { showKeptWordsToast } from "../shell/toast";

export function wordsKeptMessage({ how, keptAt }: WordsKeptDetail): string {
  const name = lastPathSegment(keptAt);
  switch (how) {
    case "other-version-backed-up":
      return `文件已在外部更改，另一版本已备份为 .quillora-backup/${name}`;
    case "written-back":
      return `文件已在外部删除或移走，未保存的内容已写回 ${name}`;
    case "written-to-renamed":
      return `文件已在外部改名，未保存的内容已写入 ${name}`;
  }
}

export function useWordsKeptToasts(): void {
  useEffect(() => {
    const onKept = (event: Event) => showKeptWordsToast(wordsKeptMessage((event as CustomEvent<WordsKeptDetail>).detail));
    window.addEventListener(wordsKeptEvent, onKept);
    return () => window.removeEventListener(wordsKeptEvent, onKept);
  }, []);
}
