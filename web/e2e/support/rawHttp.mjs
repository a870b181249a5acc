// Plain HTTP requests with any headers (fetch would not send a foreign Host or Origin).
import { request } from "node:http";

export function httpRequest(port, { method = "GET", path = "/", headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const sent = request({ host: "127.0.0.1", port, method, path, headers, setHost: !("host" in headers) }, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () =>
        resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }),
      );
    });
    sent.on("error", reject);
    sent.end(body);
  });
}

// Trades the launch token for the session cookie, as a browser does on its first visit.
export async function sessionCookie(serve) {
  const answer = await httpRequest(serve.port, { path: `/?token=${serve.token}` });
  if (answer.status !== 303) throw new Error(`the token was not accepted: ${answer.status}`);
  return answer.headers["set-cookie"][0].split(";")[0];
}

// Reads the first `bytes` of a streamed answer, then hangs up.
export function streamStart(port, { path, headers }, bytes) {
  return new Promise((resolve, reject) => {
    const sent = request({ host: "127.0.0.1", port, path, headers }, (response) => {
      let text = "";
      response.setEncoding("utf8");
      response.on("data", (chunk) => {
        text += chunk;
        if (text.length >= bytes) {
          sent.destroy();
          resolve({ status: response.statusCode, headers: response.headers, text });
        }
      });
      response.on("end", () => resolve({ status: response.statusCode, headers: response.headers, text }));
    });
    sent.on("error", reject);
    sent.end();
  });
}
