import { createContext, useContext, useState } from "react";
import { noteImageUrl } from "./noteImages";

// The path of the note being shown, against which its pictures' relative addresses resolve.
export const NotePathContext = createContext("");

// A picture of the read-only view; one that cannot be shown leaves its alt text.
export function ReadonlyImage({ address, alt }: { address: string; alt: string }) {
  const url = noteImageUrl(address, useContext(NotePathContext));
  const [failedUrl, setFailedUrl] = useState<string | null>(null);
  if (!url || failedUrl === url) return <span className="readonly-image-alt">{alt || "图片"}</span>;
  return <img className="readonly-image" src={url} alt={alt} onError={() => setFailedUrl(url)} />;
}
