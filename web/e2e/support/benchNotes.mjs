// Generated notes for the editor's timing runs: Chinese sections of headings, paragraphs with
// bold, italic, code and links, and a two-item list in every section.
export function chineseNote(targetBytes, { lists = true } = {}) {
  const parts = [];
  let size = 0;
  for (let section = 1; size < targetBytes; section += 1) {
    const text = [
      `## 第 ${section} 节：编辑器的排版与保存`,
      "",
      `这是第 ${section} 节的正文，包含**加粗的说明**、*斜体的提示*、\`inline_code()\` 和一个[参考链接](https://example.com/${section})。`,
      "段落的第二行继续描述同一件事，让文字足够长，看起来像一篇真实的笔记，而不是几个字。",
      "",
      ...(lists ? ["- 第一项：检查标题和段落", "- 第二项：确认列表与链接", ""] : []),
    ].join("\n");
    parts.push(text);
    size += Buffer.byteLength(text) + 1;
  }
  return parts.join("\n");
}
