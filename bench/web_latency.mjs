// From a press sent to quen serve to the snapshot that shows its effect, on loopback: a
// check box of the example form is pressed and released, as the page sends it, and the
// clock stops when the streamed snapshot shows the tick changed. QUEN_BUILD_DIR names the
// build (default this checkout's build/); PRESSES overrides the count.
import { admit, startServe } from "../tests/browser/serve.mjs";
import { applyChange } from "../web/model.js";

const presses = Number(process.env.PRESSES ?? 1000);
const warmUp = 50;

// Reads server-sent snapshots and changes, and hands each snapshot they make to whoever
// waits for the next one.
async function follow(server, headers, onSnapshot) {
  let held = null;
  const res = await fetch(`${server.origin}/events`, { headers });
  if (!res.ok) throw new Error(`/events answered ${res.status}`);
  const decoder = new TextDecoder();
  let buffer = "";
  (async () => {
    for await (const chunk of res.body) {
      buffer += decoder.decode(chunk, { stream: true });
      let end;
      while ((end = buffer.indexOf("\n\n")) >= 0) {
        const event = buffer.slice(0, end);
        buffer = buffer.slice(end + 2);
        const kind = event.match(/^event: (.*)$/m)?.[1];
        if (kind !== "snapshot" && kind !== "diff") continue;
        const data = JSON.parse(event.match(/^data: (.*)$/m)[1]);
        held = kind === "snapshot" ? data : applyChange(held, data);
        if (!held) throw new Error(`a change for version ${data.base} did not follow the snapshot held`);
        onSnapshot(held);
      }
    }
  })();
}

function agreeOf(snapshot) {
  for (const form of snapshot.forms) for (const o of form.objects) if (o.name === "agree") return o;
  throw new Error("the example form has no check box agree");
}

const server = await startServe("Example");
try {
  let latest = null;
  let waiter = null;
  // A session of its own, as a browser gets it, driven by this one tab.
  const session = await admit(server);
  await follow(server, session, (s) => {
    latest = s;
    if (waiter && waiter.test(s)) {
      waiter.resolve(s);
      waiter = null;
    }
  });
  const next = (test) => new Promise((resolve) => {
    if (latest && test(latest)) return resolve(latest);
    waiter = { test, resolve };
  });
  await next(() => true);
  const agree = agreeOf(latest);
  const at = { x: agree.x + 150, y: agree.y + agree.h / 2 };
  const post = async (message) => {
    const res = await fetch(`${server.origin}/input`, {
      method: "POST",
      headers: { "Content-Type": "application/json", ...session },
      body: JSON.stringify(message),
    });
    if (res.status !== 204) throw new Error(`/input answered ${res.status}`);
  };

  const times = [];
  for (let i = 0; i < warmUp + presses; i++) {
    const was = agreeOf(latest).checked;
    const start = performance.now();
    await post({ kind: "down", button: "left", ...at });
    await post({ kind: "up", button: "left", ...at });
    await next((s) => agreeOf(s).checked !== was);
    if (i >= warmUp) times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  const quantile = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
  console.log(`web latency over ${presses} presses (down and up posted, until the snapshot shows the tick):`);
  console.log(`  median ${quantile(0.5).toFixed(3)} ms, 99th percentile ${quantile(0.99).toFixed(3)} ms, worst ${times.at(-1).toFixed(3)} ms`);
} finally {
  await server.stop();
}
process.exit(0);
