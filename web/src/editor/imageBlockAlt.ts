// The image block reads an image's alt text as its display ratio and writes the ratio back as the
// alt text ("架构图" became "1.00"). Here it keeps the alt text it was read with and writes that;
// the ratio stays a display setting of the open note.
import type { Ctx } from "@milkdown/kit/ctx";
import { imageBlockSchema } from "@milkdown/kit/component/image-block";

const ratioOf = (alt: string) => {
  const ratio = Number(alt || 1);
  return Number.isNaN(ratio) || ratio === 0 ? 1 : ratio;
};

export function keepImageAltText(ctx: Ctx): void {
  ctx.update(imageBlockSchema.key, (schemaOf) => (schemaCtx) => {
    const schema = schemaOf(schemaCtx);
    return {
      ...schema,
      attrs: { ...schema.attrs, alt: { default: "", validate: "string" } },
      parseMarkdown: {
        match: schema.parseMarkdown.match,
        runner: (state, node, type) => {
          const alt = typeof node.alt === "string" ? node.alt : "";
          state.addNode(type, { src: node.url, caption: node.title ?? "", ratio: ratioOf(alt), alt });
        },
      },
      toMarkdown: {
        match: schema.toMarkdown.match,
        runner: (state, node) => {
          state.openNode("paragraph");
          state.addNode("image", undefined, undefined, { title: node.attrs.caption, url: node.attrs.src, alt: node.attrs.alt });
          state.closeNode();
        },
      },
    };
  });
}
