// Many people at once on one shared table: SESSIONS (default "1,10,50") simulated people,
// each a session of its own speaking the page's protocol over HTTP, for SECONDS (default 60)
// each round. Each person presses a random record's Shade in a frame over the colours table,
// starts editing, types a new shade and posts. Printed per round: sessions held, posts
// acknowledged (the person's snapshot shows the record, out of edit mode, with a new value)
// and refused (another person held the record, or it showed no change), lost updates (by
// the table's own history: a post edited from other than what the post before it wrote, an
// acknowledged value no post wrote, a record that ends otherwise), press-to-snapshot
// p50/p99, the bytes the event streams carried (in all, and for each input posted) and the
// servers' resident memory per session. QUEN_BUILD_DIR names the build.
//
// Each round runs on each of STORES (default "sqlite,postgres"), one line each: the table in
// an SQLite file under one quen serve, and the table in a PostgreSQL database under two quen
// serve processes, the people split between them as a load balancer with sticky sessions
// would. The database is the one QUEN_TEST_POSTGRES names, as scripts/with-postgres starts:
//   QUEN_BUILD_DIR=$PWD/build bash scripts/with-postgres node bench/sessions_load.mjs
// (STORES=sqlite runs without one.) The table is built afresh there for every round.
//
// IDLE (default 0) is the share of each round's people who open their session and hold its
// stream but never act, as most of a real server's people are at any one time; the figures
// of presses and posts are the acting people's, the memory per session counts everyone.
//
// PEOPLE (default "loopback") says where people speak from: "loopback" gives each a
// loopback address of its own (at most 245 people); "forwarded" has every person connect
// from 127.0.0.1, which the servers trust as a proxy, naming an address of its own in
// X-Forwarded-For, as people behind a load balancer arrive (any number of people);
// "balancer" runs the PostgreSQL rounds through the deployment of docs/deploy.md, haproxy
// with deploy/haproxy.cfg in front of the two processes (tests/deploy/cluster.mjs): each
// person speaks HTTPS from a loopback address of its own to the balancer's address, logs in
// there and is kept on one process by the balancer's cookie, which names the person to that
// process in a PROXY header (at most 245 people):
//   SESSIONS=200 STORES=postgres PEOPLE=balancer QUEN_BUILD_DIR=$PWD/build-rel \
//     bash scripts/with-postgres node bench/sessions_load.mjs
//
// The people are shared among CLIENT_THREADS worker threads (default: half the cores, at
// most 8), so that what is measured is the servers and not one client thread reading fifty
// streams.
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import http from "node:http";
import https from "node:https";
import { availableParallelism, tmpdir } from "node:os";
import { join } from "node:path";
import { Worker, isMainThread, parentPort, workerData } from "node:worker_threads";
import { buildDir, startServe } from "../tests/browser/serve.mjs";
import { startCluster } from "../tests/deploy/cluster.mjs";
import { applyChange } from "../web/model.js";

const rounds = (process.env.SESSIONS ?? "1,10,50").split(",").map(Number);
const seconds = Number(process.env.SECONDS ?? 60);
const threads = Number(process.env.CLIENT_THREADS ?? Math.min(8, Math.max(1, availableParallelism() >> 1)));
// Times that threads compare: milliseconds since the epoch, to a fraction.
const now = () => performance.timeOrigin + performance.now();
const stores = (process.env.STORES ?? "sqlite,postgres").split(",");
const database = process.env.QUEN_TEST_POSTGRES ?? "";
const idleShare = Number(process.env.IDLE ?? 0);
if (!(idleShare >= 0 && idleShare < 1)) throw new Error(`IDLE: ${process.env.IDLE} is no share from 0 up to 1`);
const via = process.env.PEOPLE ?? "loopback";
if (!["loopback", "forwarded", "balancer"].includes(via)) throw new Error(`PEOPLE: no way ${JSON.stringify(via)} (loopback, forwarded, balancer)`);
if (via === "balancer" && stores.includes("sqlite")) throw new Error("PEOPLE=balancer runs on PostgreSQL alone: set STORES=postgres");
// Behind the balancer every person logs in, person i as Bench<i> of the users file.
const benchPassword = "bench load";
// Each server holds every person of the round, with two connections each (the stream and
// the inputs') and room to spare.
const serveArgs = (count) => [
  "--max-sessions", String(count + 8), "--max-connections", String(4 * count + 64),
  ...(via === "forwarded" ? ["--trusted-proxy", "127.0.0.1"] : []),
];
for (const store of stores) if (store !== "sqlite" && store !== "postgres") throw new Error(`STORES: no store ${JSON.stringify(store)} (sqlite, postgres)`);
if (stores.includes("postgres") && !database) {
  console.error("the PostgreSQL rounds need a server: run under bash scripts/with-postgres, or set STORES=sqlite");
  process.exit(2);
}

const design = (table) => ({
  title: "Shades",
  page: {
    w: 6000, h: 3000, children: [{
      type: "tableFrame", name: "frame", table, x: 100, y: 100, w: 5000, h: 2300, children: [{
        type: "record", name: "TheRecord", x: 0, y: 0, w: 5000, h: 220, children: [
          { type: "field", name: "tab", field: "TabName", x: 60, y: 20, w: 1400, h: 180 },
          { type: "field", name: "shade", field: "Shade", x: 1600, y: 20, w: 1000, h: 180 },
        ],
      }],
    }],
  },
});

// The shipped colours, as the table BenchShades of the database, built as a person builds
// tables into a database alias: quen build-data --into.
const sharedTable = "BenchShades";
const sharedArgs = ["--alias", `Shared=${database}`];
function buildSharedTable() {
  const data = mkdtempSync(join(tmpdir(), "quen-bench-data-"));
  try {
    mkdirSync(join(data, "designs"));
    mkdirSync(join(data, "tables"));
    const colours = readFileSync(new URL("../data/tables/TABTEXT.json", import.meta.url), "utf8");
    writeFileSync(join(data, "tables", `${sharedTable}.json`), colours);
    const built = spawnSync(join(buildDir(), "quen"), ["build-data", data, join(data, "out"), ...sharedArgs, "--into", "Shared"], { encoding: "utf8" });
    if (built.status !== 0) throw new Error(`quen build-data failed: ${built.stderr}`);
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
}

// What the database is asked: one psql statement's answer, as lines of fields.
function ask(sql) {
  const asked = spawnSync("psql", [database, "-AtF", "\t", "-c", sql], { encoding: "utf8", maxBuffer: 1 << 30 });
  if (asked.status !== 0) throw new Error(`psql failed: ${asked.stderr}`);
  return asked.stdout.trim().split("\n").filter(Boolean).map((line) => line.split("\t"));
}

// The posts of the round's table, as the store's own history holds them in the order they
// were committed: [record name, the record's JSON it was edited from, the JSON written].
function historyOf(servers, onDatabase, fromId) {
  const from = (table) => `SELECT before, after FROM ${table} WHERE action = 'post' AND id > ${fromId} ORDER BY id`;
  let lines;
  if (onDatabase) {
    lines = historyTable() ? ask(from(historyTable())) : [];
  } else {
    const dir = servers[0].quenDir;
    const file = readdirSync(dir).find((name) => /^tabtext\.db$/i.test(name));
    const asked = spawnSync("sqlite3", ["-cmd", ".timeout 10000", "-separator", "\t", join(dir, file), from("quen_history")], { encoding: "utf8", maxBuffer: 1 << 30 });
    if (asked.status !== 0) throw new Error(`sqlite3 failed: ${asked.stderr}${asked.error ?? ""}`);
    lines = asked.stdout.trim().split("\n").filter(Boolean).map((line) => line.split("\t"));
  }
  return lines.map(([before, after]) => [JSON.parse(after).TabName, before, after]);
}

// The database's history table, with its schema (the shared table's), once a table has one.
function historyTable() {
  return ask("SELECT quote_ident(n.nspname) || '.quen_history' FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relname = 'quen_history' LIMIT 1")[0]?.[0] ?? null;
}

// Lost updates, judged by the store rather than by when each person saw their post: under
// record locks the people's inputs are taken in an order no client clock can tell. A post
// lost another's when it was edited from anything but what the post before it on that
// record wrote; an acknowledged value that no post wrote was lost; and the table must end
// as its last post left it.
function lostUpdates(history, acknowledged, shades) {
  let lost = 0;
  const lastWritten = new Map();
  const written = new Set();
  for (const [name, before, after] of history) {
    if (lastWritten.has(name) && lastWritten.get(name) !== before) lost++;
    lastWritten.set(name, after);
    written.add(`${name}\t${JSON.parse(after).Shade}`);
  }
  for (const [name, value] of acknowledged) if (!written.has(`${name}\t${value}`)) lost++;
  for (const [name, after] of lastWritten) if (shades.has(name) && String(JSON.parse(after).Shade) !== shades.get(name)) lost++;
  return { lost, checked: history.length };
}

// The transactions the database has run (each statement outside a transaction is one), to
// tell what a round's inputs cost it.
const databaseTransactions = () => Number(ask("SELECT xact_commit + xact_rollback FROM pg_stat_database WHERE datname = current_database()")[0][0]);

// How many connections the database was opened to, in all: each a server process started.
const databaseSessions = () => Number(ask("SELECT sessions FROM pg_stat_database WHERE datname = current_database()")[0][0]);

// The server processes that serve the database: one a connection.
const databaseConnections = () => Number(ask("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()")[0][0]);

// What each statement run is for, by its text, so that a round tells where its round trips go.
const statementKinds = [
  ["transaction", /^(BEGIN|COMMIT|ROLLBACK)/],
  ["lock", /advisory|quen_locks/],
  ["record for update", /FOR UPDATE/],
  ["record", /^SELECT "quen_id".* WHERE "quen_id" = \$1$/],
  ["rows", /^SELECT \* FROM \(\(SELECT|ORDER BY/],
  ["write", /^(INSERT|UPDATE|DELETE)|pg_notify/],
];
const kindOf = (query) => statementKinds.find(([, test]) => test.test(query))?.[0] ?? "other";

// Every statement the database ran since the last reset, counted by kind with the server's
// own time for them; null where the server does not count them (pg_stat_statements is not
// loaded, as scripts/with-postgres loads it).
function databaseStatements() {
  const counted = ask("SELECT count(*) FROM pg_extension WHERE extname = 'pg_stat_statements'")[0][0] === "1";
  if (!counted) return null;
  const byKind = new Map();
  for (const [calls, ms, query] of ask("SELECT calls, total_exec_time, regexp_replace(query, '\\s+', ' ', 'g') FROM pg_stat_statements WHERE dbid = (SELECT oid FROM pg_database WHERE datname = current_database()) AND query NOT LIKE '%pg_stat_%'")) {
    const kind = kindOf(query);
    const was = byKind.get(kind) ?? { calls: 0, ms: 0 };
    byKind.set(kind, { calls: was.calls + Number(calls), ms: was.ms + Number(ms) });
  }
  return byKind;
}
function resetStatements() {
  const loaded = ask("SELECT count(*) FROM pg_settings WHERE name = 'shared_preload_libraries' AND setting LIKE '%pg_stat_statements%'")[0][0] === "1";
  if (!loaded) return;
  ask("CREATE EXTENSION IF NOT EXISTS pg_stat_statements");
  ask("SELECT pg_stat_statements_reset()");
}

// The waits for a lock longer than the server's deadlock_timeout that its log tells of since
// the offset, by what was waited for; scripts/with-postgres names the log and sets the time
// to a millisecond.
const serverLog = process.env.QUEN_TEST_POSTGRES_LOG ?? "";
const logSize = () => (serverLog ? statSync(serverLog).size : 0);
function lockWaits(from) {
  if (!serverLog) return null;
  const waits = new Map();
  const text = readFileSync(serverLog, "utf8").slice(from);
  for (const m of text.matchAll(/still waiting for (\w+) on ([a-z]+)/g)) {
    const what = `${m[1]} on ${m[2]}`;
    waits.set(what, (waits.get(what) ?? 0) + 1);
  }
  return waits;
}

// Where a round runs: the servers its people are split between.
const setups = {
  sqlite: {
    label: "SQLite, 1 process",
    database: false,
    start: async (count) => [await startServe("Shades", { Shades: design(":Quen:TABTEXT.DB") }, null, serveArgs(count))],
  },
  postgres: {
    label: via === "balancer" ? "PostgreSQL, 2 processes behind haproxy" : "PostgreSQL, 2 processes",
    database: true,
    async start(count) {
      if (via === "balancer") {
        const colours = readFileSync(new URL("../data/tables/TABTEXT.json", import.meta.url), "utf8");
        const cluster = await startCluster({
          module: "Shades", designs: { Shades: design(`:Shared:${sharedTable}`) }, tables: { [sharedTable]: colours },
          users: Object.fromEntries(Array.from({ length: count + 1 }, (_, i) => [`Bench${i}`, benchPassword])),
          more: serveArgs(count),
        });
        const address = { origin: cluster.origin, address: `${cluster.origin}/`, ca: cluster.ca, password: benchPassword };
        return Object.assign(cluster.servers, { people: [address], stop: cluster.stop });
      }
      buildSharedTable();
      const designs = { Shades: design(`:Shared:${sharedTable}`) };
      return Promise.all([0, 1].map(() => startServe("Shades", designs, null, [...sharedArgs, ...serveArgs(count)])));
    },
  },
};

// Each person speaks from a loopback address of its own (Linux routes all of 127/8 to the
// loopback device), as people on machines of their own do: the server holds a capped
// number of connections per client address, and fifty people on one address would pass it.
const firstHost = 10;
const maxPeople = 255 - firstHost;

// One person's HTTP client: requests from its own address over kept-alive connections.
function client(server, who) {
  const own = via !== "forwarded";
  if (own && who >= maxPeople) throw new Error(`at most ${maxPeople} people have loopback addresses of their own (PEOPLE=forwarded takes more)`);
  const localAddress = own ? `127.0.0.${firstHost + who}` : "127.0.0.1";
  // An address of the documentation's own networks, one a person, as a balancer names them.
  const forwarded = via === "forwarded" ? { "X-Forwarded-For": `10.${(who >> 16) & 255}.${(who >> 8) & 255}.${who & 255}` } : {};
  const origin = new URL(server.origin);
  const web = origin.protocol === "https:" ? https : http;
  const agent = new web.Agent({ keepAlive: true, localAddress, ca: server.ca });
  const request = (method, path, headers = {}, body, again = true) =>
    new Promise((resolve, reject) => {
      const req = web.request(
        { hostname: origin.hostname, port: origin.port, method, path, headers: { ...forwarded, ...headers }, agent, localAddress },
        resolve,
      );
      req.on("error", (e) => {
        // A kept-alive connection that the server closed as idle just as it was used again
        // carried nothing: the request goes once more on a new one.
        if (again && req.reusedSocket && e.code === "ECONNRESET")
          return request(method, path, headers, body, false).then(resolve, reject);
        reject(new Error(`${method} ${path} from ${localAddress}: ${e.message}`));
      });
      req.end(body);
    });
  const text = async (res) => {
    let body = "";
    for await (const chunk of res) body += chunk;
    return body;
  };
  return { request, text, close: () => agent.destroy(), who };
}

// The cookies a response sets, by name, over those held.
function withCookies(held, res) {
  const jar = new Map(held.map((c) => [c.split("=", 1)[0], c]));
  for (const set of [res.headers["set-cookie"] ?? []].flat()) {
    const cookie = set.split(";")[0];
    jar.set(cookie.split("=", 1)[0], cookie);
  }
  return [...jar.values()];
}

// Logs in through the login page as a browser does: the cookies it then holds.
async function logInAt(server, web) {
  const form = await web.request("GET", "/");
  await web.text(form);
  let cookies = withCookies([], form);
  const body = new URLSearchParams({ name: `Bench${web.who}`, password: server.password }).toString();
  const res = await web.request("POST", "/login", {
    Cookie: cookies.join("; "), Origin: server.origin, "Content-Type": "application/x-www-form-urlencoded",
  }, body);
  const said = await web.text(res);
  if (res.statusCode !== 303) throw new Error(`the login answered ${res.statusCode}: ${said.replace(/<[^>]*>/g, " ").replace(/\s+/g, " ").slice(0, 300)}`);
  return withCookies(cookies, res);
}

// Opens a session as a browser does at the printed address (or by logging in): the cookies
// and the tab ticket.
async function admitFrom(server, web) {
  if (server.password) {
    const Cookie = (await logInAt(server, web)).join("; ");
    const page = await web.request("GET", "/", { Cookie });
    const body = await web.text(page);
    if (page.statusCode !== 200) throw new Error(`the page answered ${page.statusCode}: ${body.slice(0, 200)}`);
    return { Cookie, "X-Quen-Token": body.match(/token=([0-9a-f]+)/)[1] };
  }
  const address = new URL(server.address);
  const page = await web.request("GET", address.pathname + address.search);
  const body = await web.text(page);
  if (page.statusCode !== 200) throw new Error(`the page answered ${page.statusCode}: ${body.slice(0, 200)}`);
  const cookie = String(page.headers["set-cookie"]).split(";")[0];
  const ticket = body.match(/token=([0-9a-f]+)/)[1];
  return { Cookie: cookie, "X-Quen-Token": ticket };
}

const F9 = { kind: "key", key: "F9" };

// One simulated person: a session, its stream, and a way to wait for a snapshot.
async function person(server, who) {
  const web = client(server, who);
  const headers = await admitFrom(server, web);
  const res = await web.request("GET", "/events", headers);
  if (res.statusCode !== 200) throw new Error(`the event stream answered ${res.statusCode}: ${await web.text(res)}`);
  res.setEncoding("utf8");
  let buffer = "";
  const me = { latest: null, waiter: null, close: web.close, received: 0, inputs: 0 };
  res.on("data", (chunk) => {
    me.received += Buffer.byteLength(chunk);
    buffer += chunk;
    for (let end; (end = buffer.indexOf("\n\n")) >= 0; ) {
      const event = buffer.slice(0, end);
      buffer = buffer.slice(end + 2);
      const kind = event.match(/^event: (.*)$/m)?.[1];
      if (kind !== "snapshot" && kind !== "diff") continue;
      const data = JSON.parse(event.match(/^data: (.*)$/m)[1]);
      // A change is applied to the snapshot held, as the page does.
      const next = kind === "snapshot" ? data : applyChange(me.latest, data);
      if (!next) throw new Error(`a change for version ${data.base} came while ${me.latest?.version} was held`);
      me.latest = next;
      if (me.waiter?.test(me.latest)) {
        me.waiter.resolve(me.latest);
        me.waiter = null;
      }
    }
  });
  // The round ends and the stream with it.
  res.on("error", () => {});
  me.next = (test, ms = 5000) =>
    new Promise((resolve) => {
      if (me.latest && test(me.latest)) return resolve(me.latest);
      const timer = setTimeout(() => resolve(null), ms);
      me.waiter = { test, resolve: (s) => (clearTimeout(timer), resolve(s)) };
    });
  // Waits for a snapshot that passes the test, answering each dialog that shows on the way
  // (the host's word that another person holds the record, or changed it), as the person would. A key
  // that reaches an open dialog does nothing, so again (the step's input) is sent once more
  // whenever a dialog closes short of the test.
  me.dialogs = 0;
  me.until = async (test, again, ms = 5000) => {
    for (;;) {
      const s = await me.next((t) => t.dialog || test(t), ms);
      if (!s?.dialog) return s;
      me.dialogs++;
      // A record another person changed meanwhile asks for a merge: this person gives up
      // their edit, which counts as refused.
      await me.post(s.dialog.kind === "merge" ? { kind: "merge", answer: "cancel" } : { kind: "answer", caption: "OK" });
      const after = await me.next((t) => t.version > s.version, ms);
      if (again && after && !after.dialog && !test(after)) await me.post(again);
    }
  };
  // Out of any dialog and edit mode that a step cut short left behind.
  me.settle = async () => {
    await me.until(() => true);
    if (frameOf(me.latest).edit) {
      // Escape puts back what the field held, so that a value the field refuses goes.
      await me.post({ kind: "key", key: "Escape" });
      await me.post(F9);
      await me.until((s) => !frameOf(s).edit, F9);
    }
  };
  me.post = async (message) => {
    me.inputs++;
    const r = await web.request("POST", "/input", { ...headers, "Content-Type": "application/json" }, JSON.stringify(message));
    const answer = await web.text(r);
    if (r.statusCode >= 300) throw new Error(`an input was refused with ${r.statusCode}: ${answer.slice(0, 200)}`);
    return r.statusCode;
  };
  if (!(await me.next(() => true))) throw new Error("a new session's stream sent no snapshot in 5 s");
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

// One thread's share of the people, from admission to their results: told "go" with the
// time the round ends, they work until then.
async function workerMain({ servers, who, idle }) {
  const people = [];
  const idlePeople = [];
  // Person i speaks to server i mod n, as sticky sessions behind a balancer do.
  for (const i of who) (idle.includes(i) ? idlePeople : people).push(await person(servers[i % servers.length], i));
  for (const me of people) me.received = me.inputs = 0;
  const until = await new Promise((resolve) => {
    parentPort.once("message", (m) => resolve(m.until));
    parentPort.postMessage({ ready: true });
  });
  const latencies = [];
  const acknowledged = []; // [record name, value shown after its post]
  let acked = 0;
  let refused = 0;
  await Promise.all(people.map(async (me, k) => {
    const whoAmI = who[k];
    for (let seq = 0; now() < until; seq++) {
      await me.settle();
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
      const value = String(1 + ((whoAmI * 1000 + seq) % 32000));
      await me.post(F9);
      if (!(await me.until((s) => frameOf(s).edit))) continue;
      await me.post({ kind: "dblclick", button: "left", ...point });
      await me.post({ kind: "key", key: "CtrlA" });
      await me.post({ kind: "type", text: value });
      await me.post(F9);
      const dialogs = me.dialogs;
      const done = await me.until((s) => !frameOf(s).edit, F9);
      const shown = done && current(done);
      const name = done && objects(done).find((o) => o.name === "tab" && o.current)?.text;
      // A post landed when the record shows, out of edit mode, another value than before
      // (what was typed, or what the field made of it) and no dialog refused it; else the
      // record was another's.
      if (shown && shown.text !== before && me.dialogs === dialogs) {
        acked++;
        acknowledged.push([name, shown.text]);
      } else {
        refused++;
      }
    }
  }));
  const result = {
    latencies, acked, refused, acknowledged,
    dialogs: people.reduce((n, me) => n + me.dialogs, 0),
    received: people.reduce((n, me) => n + me.received, 0),
    inputs: people.reduce((n, me) => n + me.inputs, 0),
  };
  for (const me of [...people, ...idlePeople]) me.close();
  parentPort.postMessage({ result });
}

// Runs a share of the people on a thread; resolves with its results, rejects with its failure.
function share(servers, who, idle, ready) {
  const worker = new Worker(new URL(import.meta.url), { workerData: { servers, who, idle } });
  const done = new Promise((resolve, reject) => {
    worker.on("message", (m) => (m.ready ? ready() : resolve(m.result)));
    worker.on("error", reject);
    worker.on("exit", (code) => code && reject(new Error(`a client thread stopped with ${code}`)));
  });
  return { worker, done };
}

async function round(count, store) {
  const { label, start, database: onDatabase } = setups[store];
  const servers = await start(count);
  const idleKb = servers.reduce((n, server) => n + residentKb(server.pid), 0);
  try {
    const at = servers.people ?? servers.map((server) => ({ origin: server.origin, address: server.address }));
    const shares = Array.from({ length: Math.min(threads, count) }, () => []);
    for (let i = 0; i < count; i++) shares[i % shares.length].push(i);
    // The idle people spread evenly over the threads and the servers: every k-th of them.
    const idleCount = Math.floor(count * idleShare);
    const idle = [];
    for (let k = 0; k < idleCount; k++) idle.push(Math.floor((k * count) / idleCount));
    let readyCount = 0;
    let allReady;
    const admitted = new Promise((resolve) => (allReady = resolve));
    const workers = shares.map((who) => share(at, who, idle.filter((i) => who.includes(i)), () => ++readyCount === shares.length && allReady()));
    await Promise.race([admitted, ...workers.map((w) => w.done)]);
    const admittedKb = servers.reduce((n, server) => n + residentKb(server.pid), 0);
    const connections = onDatabase ? databaseConnections() : 0;
    const transactionsBefore = onDatabase ? databaseTransactions() : 0;
    const sessionsBefore = onDatabase ? databaseSessions() : 0;
    const logFrom = onDatabase ? logSize() : 0;
    if (onDatabase) resetStatements();
    // The history table outlives a round's table: this round's posts are those after it.
    const historyFrom = onDatabase && historyTable() ? Number(ask(`SELECT coalesce(max(id), 0) FROM ${historyTable()}`)[0][0]) : 0;
    const until = now() + seconds * 1000;
    for (const w of workers) w.worker.postMessage({ until });
    const results = await Promise.all(workers.map((w) => w.done));
    const transactionsRun = onDatabase ? databaseTransactions() - transactionsBefore : NaN;
    const sessionsOpened = onDatabase ? databaseSessions() - sessionsBefore : 0;
    const statements = onDatabase ? databaseStatements() : null;
    const waits = onDatabase ? lockWaits(logFrom) : null;

    const latencies = results.flatMap((r) => r.latencies).sort((a, b) => a - b);
    const sum = (key) => results.reduce((n, r) => n + r[key], 0);
    // What the table holds at the end, read through a fresh session of its own.
    const judge = await person(at[0], count);
    const shades = new Map();
    const rowsOf = (s) => objects(s).filter((o) => o.name === "tab").map((o) => [o.text, objects(s).find((p) => p.name === "shade" && p.row === o.row)?.text]);
    for (const [name, shade] of rowsOf(judge.latest)) shades.set(name, shade);
    judge.close();
    const { lost, checked } = lostUpdates(historyOf(servers, onDatabase, historyFrom), results.flatMap((r) => r.acknowledged), shades);
    const q = (p) => (latencies.length ? latencies[Math.min(latencies.length - 1, Math.floor(p * latencies.length))] : NaN);
    const rss = servers.reduce((n, server) => n + residentKb(server.pid), 0);
    const received = sum("received");
    const inputs = sum("inputs");
    console.log(
      `${label}, ${count} sessions (${count - idle.length} acting, ${idle.length} idle, ${via}): ${count} held, ${sum("acked")} posts acknowledged, ${sum("refused")} refused or not shown ` +
        `(${sum("dialogs")} locked- or changed-record dialogs answered), ` +
        `${lost} lost updates (of ${checked} posts checked), press→snapshot p50 ${q(0.5).toFixed(2)} ms ` +
        `p99 ${q(0.99).toFixed(2)} ms, ${(received / 1024).toFixed(0)} kB streamed to all (` +
        `${(received / Math.max(inputs, 1) / 1024).toFixed(1)} kB for each input posted), ${(rss / (count + 1)).toFixed(0)} kB resident per session (${rss} kB in all; ` +
        `${((admittedKb - idleKb) / count).toFixed(0)} kB more for each session admitted), ` +
        (Number.isNaN(transactionsRun) ? "" : `${(transactionsRun / Math.max(inputs, 1)).toFixed(1)} database transactions for each input, `) +
        `${shares.length} client threads`,
    );
    if (onDatabase) {
      const per = (n) => (n / Math.max(inputs, 1)).toFixed(2);
      const acked = Math.max(sum("acked"), 1);
      if (statements) {
        const all = [...statements.values()].reduce((n, k) => ({ calls: n.calls + k.calls, ms: n.ms + k.ms }), { calls: 0, ms: 0 });
        const kinds = [...statements].sort((a, b) => b[1].calls - a[1].calls).map(([kind, k]) => `${kind} ${per(k.calls)}`).join(", ");
        console.log(
          `  statements: ${per(all.calls)} for each input (${kinds}), ${(all.calls / acked).toFixed(1)} for each post acknowledged; ` +
            `the server's own time in them ${((all.ms * 1000) / Math.max(inputs, 1)).toFixed(0)} µs for each input`,
        );
      }
      const waited = waits ? [...waits].map(([what, n]) => `${n} for ${what}`).join(", ") || "none" : "not logged";
      console.log(`  lock waits over ${serverLog ? "1 ms" : "the server's deadlock_timeout"}: ${waited}; ${connections} server processes served the database with every session open, ${sessionsOpened} connections opened during the round`);
    }
  } catch (e) {
    // A round that cannot go on says why, with what the servers said, and the run fails.
    console.error(`${label}, ${count} sessions: the round failed: ${e.message}`);
    for (const server of servers) {
      const said = server.stderr().trim();
      if (said) console.error(`quen serve said:\n${said.split("\n").slice(-10).join("\n")}`);
    }
    await (servers.stop?.() ?? Promise.all(servers.map((server) => server.stop())));
    process.exit(1);
  }
  await (servers.stop?.() ?? Promise.all(servers.map((server) => server.stop())));
}

if (isMainThread) {
  for (const count of rounds) for (const store of stores) await round(count, store);
  process.exit(0);
} else {
  await workerMain(workerData);
}
