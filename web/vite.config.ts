import { defineConfig, type Plugin } from "vitest/config";
import react from "@vitejs/plugin-react";

// A note is data, never code: the page runs only the app's own script files (no inline script,
// no eval), loads no plugins or frames, and reaches only its own origin. Styles allow inline
// attributes, which the editor sets on highlights; images may come from notes' web addresses.
const contentSecurityPolicy = [
  "default-src 'self'",
  "script-src 'self'",
  "style-src 'self' 'unsafe-inline'",
  "img-src 'self' data: blob: http: https:",
  "font-src 'self' data:",
  "connect-src 'self'",
  "media-src 'none'",
  "object-src 'none'",
  "frame-src 'none'",
  "child-src 'none'",
  "worker-src 'none'",
  "base-uri 'none'",
  "form-action 'none'",
].join("; ");

// Only the built page carries the policy: the dev server injects inline scripts of its own.
function contentSecurityPolicyMeta(): Plugin {
  return {
    name: "quillora-content-security-policy",
    apply: "build",
    transformIndexHtml: (html) => html.replace("<head>", `<head>\n    <meta http-equiv="Content-Security-Policy" content="${contentSecurityPolicy}" />`),
  };
}

export default defineConfig({
  // Relative URLs, so the page loads from quillora://app/ and from the loopback server alike.
  base: "./",
  plugins: [react(), contentSecurityPolicyMeta()],
  server: { port: 5173, strictPort: true },
  build: { target: "es2022", sourcemap: false, chunkSizeWarningLimit: 4096 },
  test: { environment: "jsdom", include: ["tests/**/*.test.{ts,tsx}"] },
});
