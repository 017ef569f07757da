// What the server lets in: the token, its own origin, its own files, well-formed input.
import { assert } from "./desktop.mjs";
import { admit } from "./serve.mjs";

async function status(server, path, { headers = {}, method = "GET", body } = {}) {
  const res = await fetch(server.origin + path, { method, headers, body, redirect: "manual" });
  await res.arrayBuffer();
  return res.status;
}

function expectAll(results) {
  const wrong = results.filter((r) => r.got !== r.want).map((r) => `${r.what}: ${r.got}, not ${r.want}`);
  assert(!wrong.length, wrong.join("; "));
}

// A session of its own, as a browser gets from the tokened address, and a stream of its
// tab attached so that the tab drives it: the headers of its requests, and close().
async function attached(server) {
  const headers = await admit(server);
  const stream = await fetch(`${server.origin}/events`, { headers });
  const reader = stream.body.getReader();
  for (let text = ""; !text.includes("retry:"); ) text += new TextDecoder().decode((await reader.read()).value);
  return { headers, close: () => reader.cancel() };
}

export default [
  {
    name: "requests without the token or from another origin are refused",
    async run({ server }) {
      const t = server.token;
      const withToken = { "X-Quen-Token": t };
      const dismiss = JSON.stringify({ kind: "dismiss" });
      const cases = [
        ["the page without a token", "/", {}, 403],
        ["the page with a wrong token", `/?token=${"0".repeat(32)}`, {}, 403],
        ["a page file without a token", "/static/quen.js", {}, 403],
        ["the events without a token", "/events", {}, 403],
        ["a picture without a token", "/pictures/none.svg", {}, 403],
        ["input without a token", "/input", { method: "POST", body: dismiss }, 403],
        ["input with the token but no session", "/input", { method: "POST", body: dismiss, headers: withToken }, 403],
        ["the events with the token but no session", `/events?token=${t}`, {}, 403],
        ["the page from another origin", `/?token=${t}`, { headers: { Origin: "http://evil.example" } }, 403],
        ["input from another origin", "/input", { method: "POST", body: dismiss, headers: { ...withToken, Origin: "http://evil.example" } }, 403],
        ["the page with its token", `/?token=${t}`, {}, 200],
        ["a page file with the token header", "/static/quen.css", { headers: withToken }, 200],
      ];
      const results = [];
      for (const [what, path, options, want] of cases) results.push({ what, want, got: await status(server, path, options) });
      expectAll(results);
    },
  },
  {
    name: "malformed input gets 400 and files outside the page's folder are not served",
    async run({ server }) {
      const session = await attached(server);
      const headers = { ...session.headers, "Content-Type": "application/json" };
      const post = (body) => ({ method: "POST", headers, body });
      const cases = [
        ["input that is not JSON", "/input", post("{kind:"), 400],
        ["input of an unknown kind", "/input", post('{"kind":"jump"}'), 400],
        ["a press without its button", "/input", post('{"kind":"down","x":1,"y":2}'), 400],
        ["a move without y", "/input", post('{"kind":"move","x":1}'), 400],
        ["a well-formed move", "/input", post('{"kind":"move","x":1,"y":2}'), 204],
        ["a climb out of the page's folder", "/static/..%2f..%2fCMakeLists.txt", { headers }, 404],
        ["a hidden file", "/static/.gitignore", { headers }, 404],
        ["a climb out of the pictures", "/pictures/..%2fExample.json", { headers }, 404],
      ];
      const results = [];
      for (const [what, path, options, want] of cases) results.push({ what, want, got: await status(server, path, options) });
      await session.close();
      expectAll(results);
    },
  },
];
