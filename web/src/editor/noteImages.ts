// Where a note's picture is loaded from. Web and data images are shown as they stand; a local
// path (relative to the note's folder, or absolute) goes through the host's image route, which
// serves only images inside a workspace root. Nothing here changes the note's text.
import { commandClient } from "../data/commandClient";

const shownAsWritten = /^(?:https?:|data:image\/|blob:)/i;
const fileUrl = /^file:\/\//i;
const anyScheme = /^[a-z][a-z0-9+.-]*:/i;

function decoded(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

// The absolute, normalised path an image address names, or null when it names none on disk.
export function localImagePath(address: string, notePath: string): string | null {
  let target = address.trim();
  if (fileUrl.test(target)) target = target.replace(fileUrl, "").replace(/^[^/]*/, "");
  else if (anyScheme.test(target) || target.startsWith("//") || !target) return null;
  target = decoded(target.replace(/[?#].*$/, ""));
  const base = target.startsWith("/") ? [] : notePath.split("/").slice(0, -1);
  const parts: string[] = [];
  for (const part of [...base, ...target.split("/")]) {
    if (part === "" || part === ".") continue;
    if (part === "..") parts.pop();
    else parts.push(part);
  }
  return parts.length > 0 ? `/${parts.join("/")}` : null;
}

// The URL to load, or null when the picture cannot be shown here.
export function noteImageUrl(address: string, notePath: string): string | null {
  const trimmed = address.trim();
  if (shownAsWritten.test(trimmed)) return trimmed;
  const path = localImagePath(trimmed, notePath);
  return path && commandClient.workspaceImageUrl(path);
}

// The URL of an image file of the workspace, by its path as the disk spells it (no escapes to
// undo), or of the data or web address that stands in for one without a host.
export function imageFileUrl(pathOrAddress: string): string | null {
  if (pathOrAddress.startsWith("/")) return commandClient.workspaceImageUrl(pathOrAddress);
  return shownAsWritten.test(pathOrAddress) ? pathOrAddress : null;
}

// An address that fails to load at once, so a picture that cannot be shown takes the same path
// as a missing file: its alt text stands in its place.
export const unloadableImage = "data:,";

const missingClass = "is-missing-image";

// A picture that does not load leaves its alt text, read by `altOf`, where it would stand.
export function showAltTextForMissingImages(host: HTMLElement, altOf: (image: HTMLImageElement) => string): () => void {
  const frameOf = (image: HTMLImageElement) => image.closest<HTMLElement>(".milkdown-image-block, .milkdown-image-inline") ?? image;
  const onError = (event: Event) => {
    if (!(event.target instanceof HTMLImageElement)) return;
    const frame = frameOf(event.target);
    frame.classList.add(missingClass);
    frame.dataset.alt = altOf(event.target) || "图片";
  };
  const onLoad = (event: Event) => {
    if (event.target instanceof HTMLImageElement) frameOf(event.target).classList.remove(missingClass);
  };
  host.addEventListener("error", onError, true);
  host.addEventListener("load", onLoad, true);
  return () => {
    host.removeEventListener("error", onError, true);
    host.removeEventListener("load", onLoad, true);
  };
}
