// The notes of the built-in sample workspace, keyed by node id.

const welcome = `# 欢迎使用 Quillora

Quillora 把磁盘上的文件夹当作工作区：笔记就是普通的 Markdown 文件，改动会自动保存。

## 从这里开始

- [x] 添加一个资料夹
- [ ] 新建一篇今天的笔记
- [ ] 试试工具栏里的高亮颜色

> 写下来的东西，才真正属于你。

## 一段配置示例

\`\`\`json
{
  "theme": "paper-white",
  "autosave": true
}
\`\`\`
`;

const ideas = `# 灵感清单

- 给每周的复盘留一个固定模板
- 把读书摘录按主题归档
- 用一张封面图标记正在进行的项目
- 试着每天只写三行
`;

const roadmap = `# V0.1 路线图

## 目标

第一个版本只做一件事：让本地笔记写得顺手。

## 里程碑

1. 三栏布局与资料夹树
2. 所见即所得的 Markdown 编辑
3. 自动保存与外部改动提示
4. 工作区全文搜索
5. 最近删除与恢复

## 暂不考虑

同步、协作与插件都留到以后。
`;

const settings = `{
  "editorTheme": "paper-white",
  "layoutDensity": "comfortable",
  "autosaveDelayMs": 2500,
  "sidebarCollapsed": false
}
`;

const component = `import { useStore } from "zustand";
import { openDocumentStore } from "../data/openDocumentStore";

// 编辑区标题栏：显示当前文件的保存状态。
export function EditorPane() {
  const saveStatus = useStore(openDocumentStore, (state) => state.saveStatus);
  return (
    <header className="editor-header">
      <span className="save-status">{saveStatus === "saved" ? "已保存" : "自动保存"}</span>
    </header>
  );
}
`;

const brief = `产品简报

1. 定位：一个安静的本地 Markdown 编辑器。
2. 用户：习惯用文件夹整理资料的写作者与开发者。
3. 原则：文件永远是磁盘上的普通文件。
4. 首发平台：桌面端。
5. 衡量标准：打开即写，关掉不丢。
`;

const readme = `# Quillora Notes

这是示例工作区的根目录。左侧可以切换资料夹，中间是文件列表，右侧是正在编辑的文件。

所有示例内容只保存在内存里，刷新页面后会恢复原样。
`;

const week25 = `# 2026 年第 25 周周报

## 本周完成

- 完成文件列表的预览加载
- 修复自动保存在切换文件时丢失的问题
- 整理搜索结果的摘要格式

## 下周计划

- 大文件分块读取
- 最近删除的恢复流程

## 风险

- 外部程序同时修改同一文件时的提示还需要打磨
`;

const week24 = `# 2026 年第 24 周周报

本周主要在梳理数据层：命令客户端、打开文档的保存状态，以及预览的并发限制。下周开始接入真实的宿主命令。
`;

const apiExample = `<!doctype html>
<html lang="zh-CN">
  <head>
    <meta charset="utf-8" />
    <title>接口示例</title>
  </head>
  <body>
    <h1>接口示例</h1>
    <p>调用 <code>read_file_preview</code> 可以得到文件的<strong>标题</strong>和摘要。</p>
    <a href="https://example.com/docs">查看文档</a>
  </body>
</html>
`;

const cleanupScript = `"""清理工作区里的空笔记。"""
from pathlib import Path


def remove_empty_notes(root: Path) -> int:
    removed = 0
    for note in root.rglob("*.md"):
        if not note.read_text(encoding="utf-8").strip():
            note.unlink()
            removed += 1
    return removed


if __name__ == "__main__":
    print(remove_empty_notes(Path.cwd()))
`;

export const sampleNoteTexts: Readonly<Record<string, string>> = {
  "file-welcome": welcome,
  "file-ideas": ideas,
  "file-roadmap": roadmap,
  "file-config": settings,
  "file-component": component,
  "file-brief": brief,
  "file-readme": readme,
  "file-week25": week25,
  "file-week24": week24,
  "file-api": apiExample,
  "file-script": cleanupScript,
};
