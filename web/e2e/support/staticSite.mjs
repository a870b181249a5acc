// Browser mode: the built page served as plain files, with no host behind it.
import { createServer } from "node:http";
import { access, readFile } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";

const webFolder = fileURLToPath(new URL("../../", import.meta.url));
export const builtPageFolder = path.resolve(webFolder, process.env.QUILLORA_WEB_DIST ?? "../build/web-dist");

const contentTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".woff2": "font/woff2",
};

export async function startStaticSite(root = builtPageFolder) {
  await access(path.join(root, "index.html")).catch(() => {
    throw new Error(`no built page in ${root}: run ./scripts/build first, or set QUILLORA_WEB_DIST`);
  });
  const server = createServer(async (request, response) => {
    const { pathname } = new URL(request.url, "http://site");
    const relative = decodeURIComponent(pathname).replace(/\/$/, "/index.html");
    const file = path.join(root, path.normalize(relative));
    try {
      if (!file.startsWith(root + path.sep)) throw new Error("outside the site");
      const bytes = await readFile(file);
      response.writeHead(200, { "Content-Type": contentTypes[path.extname(file)] ?? "application/octet-stream" });
      response.end(bytes);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
