import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

export default defineConfig({
  // Relative URLs, so the page loads from quillora://app/ and from the loopback server alike.
  base: "./",
  plugins: [react()],
  server: { port: 5173, strictPort: true },
  build: { target: "es2022", sourcemap: false, chunkSizeWarningLimit: 4096 },
  test: { environment: "jsdom", include: ["tests/**/*.test.{ts,tsx}"] },
});
