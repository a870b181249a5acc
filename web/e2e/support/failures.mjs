// Runs a test body on a fresh page and keeps a screenshot when it fails.
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";

const failuresFolder = fileURLToPath(new URL("../failures/", import.meta.url));

function screenshotName(testName) {
  return `${testName.replace(/[^\p{L}\p{N}_-]+/gu, "-").replace(/^-|-$/g, "")}.png`;
}

export async function withPage(t, context, body) {
  const page = await context.newPage();
  try {
    return await body(page);
  } catch (error) {
    await mkdir(failuresFolder, { recursive: true });
    const file = path.join(failuresFolder, screenshotName(t.fullName ?? t.name));
    await page.screenshot({ path: file, fullPage: true }).catch(() => {});
    throw error;
  } finally {
    await page.close();
  }
}
