// A rejection's text to show: the host rejects with its message, code may throw an Error.
export function failureText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
