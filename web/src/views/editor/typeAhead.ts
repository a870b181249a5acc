// Keys typed between asking for a new note and its editor taking the focus would land on the
// button or the old note. A hidden field holds them until the new note's editor takes them in.
let heldKeys: HTMLTextAreaElement | null = null;

export function holdKeysForNewNote(): void {
  heldKeys?.remove();
  heldKeys = document.createElement("textarea");
  heldKeys.className = "type-ahead-field";
  heldKeys.setAttribute("aria-hidden", "true");
  heldKeys.tabIndex = -1;
  document.body.append(heldKeys);
  heldKeys.focus({ preventScroll: true });
}

// The keys held so far; holding ends.
export function takeHeldKeys(): string {
  const text = heldKeys?.value ?? "";
  heldKeys?.remove();
  heldKeys = null;
  return text;
}
