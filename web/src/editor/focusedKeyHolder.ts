// A hidden field that takes the focus, and with it the keys, until an editor is ready for them.
export function focusedKeyHolder(): HTMLTextAreaElement {
  const field = document.createElement("textarea");
  field.className = "type-ahead-field";
  field.setAttribute("aria-hidden", "true");
  field.tabIndex = -1;
  document.body.append(field);
  field.focus({ preventScroll: true });
  return field;
}
