import { access } from "node:fs/promises";

// Whether anything is at `file`, for tests that check what reached the disk.
export const exists = (file) =>
  access(file).then(
    () => true,
    () => false,
  );
