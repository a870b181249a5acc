import { useState } from "react";
import { imageFileUrl } from "../../editor/noteImages";

// An image file as the image itself; one that cannot be shown (no host, gone, refused) shows its
// name and path instead.
export function ImagePreview({ src, name }: { src: string; name: string }) {
  const url = imageFileUrl(src);
  const [failedUrl, setFailedUrl] = useState<string | null>(null);
  if (!url || failedUrl === url) {
    return (
      <div className="image-preview is-placeholder">
        <strong>{name}</strong>
        <p>图片无法显示</p>
        <code>{src}</code>
      </div>
    );
  }
  return (
    <figure className="image-preview">
      <img src={url} alt={name} onError={() => setFailedUrl(url)} />
      <figcaption>{name}</figcaption>
    </figure>
  );
}
