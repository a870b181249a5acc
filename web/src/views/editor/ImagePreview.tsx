export function ImagePreview({ src, name }: { src: string; name: string }) {
  if (src.startsWith("/")) {
    return (
      <div className="image-preview is-placeholder">
        <strong>{name}</strong>
        <p>图片显示将在后续版本通过应用外壳的资源协议接入。</p>
        <code>{src}</code>
      </div>
    );
  }
  return (
    <figure className="image-preview">
      <img src={src} alt={name} />
      <figcaption>{name}</figcaption>
    </figure>
  );
}
