// Many people at once on one shared table: SESSIONS (default "1,10,50") simulated people,
// each a session of its own speaking the page's protocol over HTTP, for SECONDS (default 60)
// each round. Each person presses a random record's Shade in a frame over the colours table,
// starts editing, types a new shade and posts. Printed per round: sessions held, posts
// acknowledged (the person's snapshot shows the record, out of edit mode, with a new value)
// and refused (another person held the record, or it showed no change), lost updates (a
// record whose final value is not the last one acknowledged for it), press-to-snapshot
// p50/p99, and the server's resident memory per session. QUEN_BUILD_DIR names the build.
import { readFileSync } from "node:fs";
import { admit, startServe } from "../tests/browser/serve.mjs";

const rounds = (process.env.SESSIONS ?? "1,10,50").split(",").map(Number);
const seconds = Number(process.env.SECONDS ?? 60);

const design = {
  title: "Shades",
  page: {
    w: 6000, h: 3000, children: [{
      type: "tableFrame", name: "frame", table: ":Quen:TABTEXT.DB", x: 100, y: 100, w: 5000, h: 2300, children: [{
        type: "record", name: "TheRecord", x: 0, y: 0, w: 5000, h: 220, children: [
          { type: "field", name: "tab", field: "TabName", x: 60, y: 20, w: 1400, h: 180 },
          { type: "field", name: "shade", field: "Shade", x: 1600, y: 20, w: 1000, h: 180 },
        ],
      }],
    }],
  },
};

// One simulated person: a session, its stream, and a way to wait for a snapshot.
async function person(server) {
  const headers = await admit(server);
  const res = await fetch(`${server.origin}/events`, { headers });
  const decoder = new TextDecoder();
  let buffer = "";
  const me = { latest: null, waiter: null };
  (async () => {
    try {
      for await (const chunk of res.body) {
        buffer += decoder.decode(chunk, { stream: true });
        for (let end; (end = buffer.indexOf("\n\n")) >= 0; ) {
          const event = buffer.slice(0, end);
          buffer = buffer.slice(end + 2);
          if (!/^event: snapshot$/m.test(event)) continue;
          me.latest = JSON.parse(event.match(/^data: (.*)$/m)[1]);
          if (me.waiter?.test(me.latest)) {
            me.waiter.resolve(me.latest);
            me.waiter = null;
          }
        }
      }
    } catch {
      // The round ended and the stream with it.
    }
  })();
  me.next = (test, ms = 5000) =>
    new Promise((resolve) => {
      if (me.latest && test(me.latest)) return resolve(me.latest);
      const timer = setTimeout(() => resolve(null), ms);
      me.waiter = { test, resolve: (s) => (clearTimeout(timer), resolve(s)) };
    });
  me.post = async (message) => {
    const r = await fetch(`${server.origin}/input`, {
      method: "POST",
      headers: { ...headers, "Content-Type": "application/json" },
      body: JSON.stringify(message),
    });
    await r.arrayBuffer();
    return r.status;
  };
  await me.next(() => true);
  return me;
}

const objects = (s) => s.forms.flatMap((f) => f.objects);
const cell = (s, row) => objects(s).find((o) => o.name === "shade" && o.row === row);
const frameOf = (s) => objects(s).find((o) => o.name === "frame");
const current = (s) => objects(s).find((o) => o.name === "shade" && o.current);

function residentKb(pid) {
  const m = readFileSync(`/proc/${pid}/status`, "utf8").match(/VmRSS:\s+(\d+)/);
  return m ? Number(m[1]) : 0;
}

for (const count of rounds) {
  const server = await startServe("Shades", { Shades: design });
  try {
    const people = [];
    for (let i = 0; i < count; i++) people.push(await person(server));
    const latencies = [];
    const lastAcked = new Map(); // record name -> { value, at }
    let acked = 0;
    let refused = 0;
    const until = performance.now() + seconds * 1000;
    await Promise.all(people.map(async (me, who) => {
      for (let seq = 0; performance.now() < until; seq++) {
        const rows = objects(me.latest).filter((o) => o.name === "shade").map((o) => o.row);
        const row = rows[Math.floor(Math.random() * rows.length)];
        const at = cell(me.latest, row);
        const point = { x: at.x + 100, y: at.y + at.h / 2 };
        const start = performance.now();
        await me.post({ kind: "down", button: "left", ...point });
        await me.post({ kind: "up", button: "left", ...point });
        if (!(await me.next((s) => current(s)?.row === row))) continue;
        latencies.push(performance.now() - start);
        const before = current(me.latest).text;
        const value = String(1 + ((who * 1000 + seq) % 32000));
        await me.post({ kind: "key", key: "F9" });
        if (!(await me.next((s) => frameOf(s).edit))) continue;
        await me.post({ kind: "dblclick", button: "left", ...point });
        await me.post({ kind: "type", text: value });
        await me.post({ kind: "key", key: "F9" });
        const done = await me.next((s) => !frameOf(s).edit);
        const shown = done && current(done);
        const name = done && objects(done).find((o) => o.name === "tab" && o.current)?.text;
        // A post landed when the record shows, out of edit mode, another value than before
        // (what was typed, or what the field made of it); else the record was another's.
        if (shown && shown.text !== before) {
          acked++;
          lastAcked.set(name, { value: shown.text, at: performance.now() });
        } else {
          refused++;
        }
      }
    }));
    // What the table holds at the end, read through a fresh session of its own.
    const judge = await person(server);
    const shades = new Map();
    const rowsOf = (s) => objects(s).filter((o) => o.name === "tab").map((o) => [o.text, objects(s).find((p) => p.name === "shade" && p.row === o.row)?.text]);
    for (const [name, shade] of rowsOf(judge.latest)) shades.set(name, shade);
    let lost = 0;
    for (const [name, { value }] of lastAcked) if (shades.has(name) && shades.get(name) !== value) lost++;
    latencies.sort((a, b) => a - b);
    const q = (p) => (latencies.length ? latencies[Math.min(latencies.length - 1, Math.floor(p * latencies.length))] : NaN);
    const rss = residentKb(server.pid);
    console.log(
      `${count} sessions: ${people.length} held, ${acked} posts acknowledged, ${refused} refused or not shown, ` +
        `${lost} lost updates (of ${lastAcked.size} records checked), press→snapshot p50 ${q(0.5).toFixed(2)} ms ` +
        `p99 ${q(0.99).toFixed(2)} ms, ${(rss / (count + 1)).toFixed(0)} kB resident per session (${rss} kB in all)`,
    );
  } finally {
    await server.stop();
  }
}
process.exit(0);
