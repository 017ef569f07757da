// quen serve as a service: its metrics, read by the Prometheus client's own parser, hold every
// family and move as people use the server; /healthz says when a store is out of reach.
import { spawn, spawnSync } from "node:child_process";
import { cpSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { assert, waitUntil } from "./desktop.mjs";
import { buildDir } from "./serve.mjs";
import { colours } from "./sessions.mjs";

const users = { Ann: "apple pie", Bob: "hunter2" };

// A frame over a table of a database that is not there: opening it is a store failure.
const gone = {
  title: "Gone",
  page: {
    w: 4000, h: 2000, children: [
      { type: "tableFrame", name: "frame", table: ":Gone:Nothing", x: 100, y: 100, w: 3000, h: 1000, children: [
        { type: "record", name: "TheRecord", x: 0, y: 0, w: 3000, h: 220, children: [] },
      ] },
    ],
  },
};

// The samples of the metrics text by name (labels joined in), as the Prometheus client's
// parser reads it, and the families it found with their types.
export function parseMetrics(text) {
  const parsed = spawnSync("/usr/bin/python3", ["-c", `
import json, sys
from prometheus_client.parser import text_string_to_metric_families
families, samples = {}, {}
for f in text_string_to_metric_families(sys.stdin.read()):
    families[f.name] = f.type
    for s in f.samples:
        labels = ",".join(f'{k}={v}' for k, v in sorted(s.labels.items()))
        samples[s.name + ("{" + labels + "}" if labels else "")] = s.value
print(json.dumps({"families": families, "samples": samples}))
`], { input: text, encoding: "utf8" });
  if (parsed.status !== 0) throw new Error(`the metrics do not parse: ${parsed.stderr}\n${text}`);
  return JSON.parse(parsed.stdout);
}

async function metricsAt(server) {
  for (let i = 0; i < 50 && !/metrics at (\S+)/.test(server.stdout()); i++) await new Promise((r) => setTimeout(r, 100));
  const url = server.stdout().match(/metrics at (\S+)/)?.[1];
  assert(url, `quen serve printed no metrics address: ${server.stdout()}`);
  return async () => {
    const res = await fetch(url);
    assert(res.status === 200, `/metrics answered ${res.status}`);
    return parseMetrics(await res.text());
  };
}

async function logIn(check, name, password) {
  const context = await check.browser.newContext({ viewport: { width: 1024, height: 720 } });
  const page = await context.newPage();
  page.on("pageerror", (e) => check.problems.push(`page error: ${e.message}`));
  await page.goto(check.server.address);
  await page.getByLabel("Name").fill(name);
  await page.getByLabel("Password").fill(password);
  await page.getByRole("button", { name: "Log in" }).click();
  return page;
}

// Ann and Bob log in; Ann edits the first record, and Bob, trying to, is refused.
async function lockOneFromTheOther(check) {
  const ann = await logIn(check, "Ann", "apple pie");
  const bob = await logIn(check, "Bob", "hunter2");
  for (const page of [ann, bob]) await page.locator('[data-form][data-title="Colours"]').waitFor();
  for (const page of [ann, bob]) {
    const first = await page.locator('[data-name="words"]').first().boundingBox();
    await page.mouse.click(first.x + first.width / 2, first.y + first.height / 2);
    await page.keyboard.press("F9");
    await page.keyboard.type("x");
  }
  await waitUntil(bob, "the locked dialog", () => document.querySelector("[data-dialog]")?.textContent.includes("Ann is editing it"));
  return { ann, bob };
}

const metrics = {
  name: "the metrics parse, hold every family and move as people work; /healthz says a store is out of reach",
  module: "Colours",
  designs: { Colours: colours, Gone: gone },
  users,
  serveArgs: ["--metrics-port", "0", "--alias", "Gone=postgresql://127.0.0.1:1/nowhere?connect_timeout=2"],
  async run(check) {
    const scrape = await metricsAt(check.server);
    const before = await scrape();
    const families = {
      quen_sessions_open: "gauge", quen_draining: "gauge", quen_inputs: "counter",
      quen_input_latency_seconds: "histogram", quen_sql_statements: "counter",
      quen_record_locks_refused: "counter", quen_store_failures: "counter",
      quen_method_failures: "counter", quen_logins_failed: "counter",
    };
    for (const [name, type] of Object.entries(families))
      assert(before.families[name] === type, `no ${type} ${name} in ${JSON.stringify(before.families)}`);

    const health = await fetch(`${check.server.origin}/healthz`);
    assert(health.status === 503, `/healthz answered ${health.status} with a database out of reach`);
    assert((await health.text()) === "a store cannot be reached\n", "/healthz said more than it may");

    const refused = await logIn(check, "Ann", "apple tart");
    await refused.locator("[data-login-message]").waitFor();
    // The address waits a second after a failed login.
    await refused.waitForTimeout(1200);
    const { ann } = await lockOneFromTheOther(check);
    await ann.click("[data-forms-button]");
    await ann.click('.start-form[data-module="Gone"]');
    await ann.locator('[data-form][data-title="Gone"]').waitFor();

    const after = await scrape();
    const moved = (name) => after.samples[name] - before.samples[name];
    assert(after.samples.quen_sessions_open === 2, `sessions open: ${after.samples.quen_sessions_open}`);
    for (const name of ["quen_inputs_total", "quen_input_latency_seconds_count", "quen_input_latency_seconds_sum",
      'quen_input_latency_seconds_bucket{le=+Inf}', "quen_sql_statements_total"])
      assert(moved(name) > 0, `${name} did not move: ${before.samples[name]} then ${after.samples[name]}`);
    for (const name of ["quen_logins_failed_total", "quen_record_locks_refused_total", "quen_store_failures_total"])
      assert(moved(name) >= 1, `${name} did not move: ${before.samples[name]} then ${after.samples[name]}`);
    assert(after.samples.quen_input_latency_seconds_count === after.samples.quen_inputs_total, "the histogram counts other inputs than the counter");
  },
};

// A quen serve of the check's own on a port and a Quen directory that outlive it, so that a
// second one can take over from the first as a restart does.
function startOwn(program, args) {
  const child = spawn(program, args, { stdio: ["ignore", "pipe", "pipe"] });
  let out = "";
  let err = "";
  child.stderr.on("data", (d) => (err += d));
  const exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));
  const started = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`quen serve printed no address: ${out}${err}`)), 10_000);
    child.stdout.on("data", (d) => {
      out += d;
      if (/quen serves \S+ at /.test(out)) {
        clearTimeout(timer);
        resolve();
      }
    });
  });
  return { child, exited, started, stderr: () => err };
}

async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

const locksLeft = (dir) => {
  const looked = spawnSync("/usr/bin/python3", ["-c", `
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
names = [r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type = 'table'")]
print(db.execute("SELECT count(*) FROM quen_locks").fetchone()[0] if "quen_locks" in names else 0)
`, join(dir, "TABTEXT.db")], { encoding: "utf8" });
  if (looked.status !== 0) throw new Error(`cannot read the locks: ${looked.stderr}`);
  return Number(looked.stdout);
};

const restart = {
  name: "a SIGTERM drains: the page warns, an open edit posts, every lock goes back, and after the restart the page comes back to a fresh desktop",
  async run(check) {
    const program = join(buildDir(), "quen");
    const dir = mkdtempSync(join(tmpdir(), "quen-restart-"));
    try {
      cpSync(join(buildDir(), "quen-data"), dir, { recursive: true });
      writeFileSync(join(dir, "Colours.json"), JSON.stringify(colours));
      const file = join(dir, "users.json");
      for (const [name, password] of Object.entries(users))
        assert(spawnSync(program, ["user", "add", name, "--users", file], { input: `${password}\n` }).status === 0, "quen user add failed");
      const port = await freePort();
      const args = ["serve", "Colours", "--port", String(port), "--alias", `Quen=${dir}`, "--users", file];
      const origin = `http://127.0.0.1:${port}`;
      const first = startOwn(program, args);
      await first.started;
      const at = { ...check, server: { address: `${origin}/` } };
      const ann = await logIn(at, "Ann", "apple pie");
      const bob = await logIn(at, "Bob", "hunter2");
      for (const page of [ann, bob]) await page.locator('[data-form][data-title="Colours"]').waitFor();
      // The second record's text, which has room for more in its field.
      const words = ann.locator('[data-name="words"]').nth(1);
      const typed = `${await words.textContent()} drained`;
      const b = await words.boundingBox();
      await ann.mouse.click(b.x + b.width / 2, b.y + b.height / 2);
      await ann.keyboard.press("F9");
      await ann.keyboard.press("End");
      await ann.keyboard.type(" drained");
      for (let i = 0; i < 50 && locksLeft(dir) !== 1; i++) await ann.waitForTimeout(100);
      assert(locksLeft(dir) === 1, `the edit holds ${locksLeft(dir)} locks`);

      first.child.kill("SIGTERM");
      const warning = "The server is restarting: post or cancel your edit";
      for (const page of [ann, bob])
        await waitUntil(page, "the restart's warning", (w) => document.querySelector("[data-connection]")?.textContent === w, warning);
      mkdirSync(new URL("./artifacts/", import.meta.url), { recursive: true });
      await ann.screenshot({ path: new URL("./artifacts/restarting.png", import.meta.url).pathname });
      assert((await fetch(`${origin}/healthz`)).status === 503, "/healthz still serves while draining");
      const login = await fetch(`${origin}/login`, {
        method: "POST", redirect: "manual",
        headers: { Origin: origin, "Content-Type": "application/x-www-form-urlencoded" },
        body: "name=Bob&password=hunter2",
      });
      assert(login.status === 503, `a new session opened while draining (${login.status})`);
      // The post lands, and with the last edit ended the server stops at once, well inside 30 s.
      const asked = Date.now();
      await ann.keyboard.press("F9");
      const { code, signal } = await first.exited;
      assert(code === 0, `the drained server ended with ${signal ?? code}: ${first.stderr()}`);
      assert(Date.now() - asked < 10_000, `the drain took ${Date.now() - asked} ms after the last post`);
      assert(locksLeft(dir) === 0, `${locksLeft(dir)} locks are left after the drain`);

      const second = startOwn(program, args);
      try {
        await second.started;
        // The page comes back by itself, to the login and then a fresh desktop with the post.
        await ann.getByText("The server was restarted: log in again for a fresh desktop.").waitFor({ timeout: 15_000 });
        await ann.getByLabel("Name").fill("Ann");
        await ann.getByLabel("Password").fill("apple pie");
        await ann.getByRole("button", { name: "Log in" }).click();
        await waitUntil(ann, "the posted text on a fresh desktop", (t) => document.querySelectorAll('[data-name="words"]')[1]?.textContent === t, typed);
      } finally {
        second.child.kill("SIGTERM");
        const end = await second.exited;
        assert(end.code === 0, `the second server ended with ${end.signal ?? end.code}`);
      }
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  },
};

const log = {
  name: "the JSON log has one parsed line per event, each client-given text escaped and cut short",
  module: "Colours",
  designs: { Colours: colours, Gone: gone },
  users,
  serveArgs: ["--log-format", "json", "--alias", "Gone=postgresql://127.0.0.1:1/nowhere?connect_timeout=2"],
  async run(check) {
    const { origin } = check.server;
    // A name that tries to end its line and forge another, and to fill the log.
    const forged = `Mallory\n{"event":"server.stop"}\u001b[2J${"x".repeat(5000)}`;
    const refused = await fetch(`${origin}/login`, {
      method: "POST",
      headers: { Origin: origin, "Content-Type": "application/x-www-form-urlencoded" },
      body: new URLSearchParams({ name: forged, password: "guess" }).toString(),
    });
    assert(refused.status === 403, `the forged login answered ${refused.status}`);
    await new Promise((r) => setTimeout(r, 1200));
    const { ann, bob } = await lockOneFromTheOther(check);
    await ann.click("[data-forms-button]");
    await ann.click('.start-form[data-module="Gone"]');
    await ann.locator('[data-form][data-title="Gone"]').waitFor();
    // A changed design, reopened.
    writeFileSync(join(check.server.quenDir, "Gone.json"), JSON.stringify({ ...gone, title: "Gone" , page: { ...gone.page, w: 4100 } }));
    await ann.locator('[data-form][data-title="Gone"] .reopen-box').click();
    for (let i = 0; i < 50 && !check.server.stderr().includes('"design.reloaded"'); i++) await ann.waitForTimeout(100);
    // An answer naming a button the dialog lacks: a failure that nothing catches.
    const answered = await bob.evaluate(async () => {
      const tab = new URL(document.querySelector("script[type=module]").src).searchParams.get("token");
      const res = await fetch("/input", { method: "POST", headers: { "X-Quen-Token": tab, "Content-Type": "application/json" }, body: JSON.stringify({ kind: "answer", caption: "No such button" }) });
      return res.status;
    });
    assert(answered === 204, `the answer was refused with ${answered}`);
    await bob.getByRole("button", { name: "Log out" }).click();
    await bob.getByRole("heading", { name: "Log in to Quen" }).waitFor();
    const { code } = await check.server.stop();
    assert(code === 0, `quen serve ended with ${code}`);

    const lines = check.server.stderr().split("\n").filter(Boolean);
    const entries = lines.map((line) => {
      try {
        return JSON.parse(line);
      } catch {
        throw new Error(`a log line is not JSON: ${line}`);
      }
    });
    for (const e of entries) {
      assert(typeof e.time === "string" && !Number.isNaN(Date.parse(e.time)), `a line without its time: ${JSON.stringify(e)}`);
      for (const value of Object.values(e)) assert(typeof value !== "string" || value.length < 1100, `a field is not cut short: ${String(value).slice(0, 80)}…`);
    }
    const of = (event) => entries.filter((e) => e.event === event);
    const once = ["server.start", "server.stop", "login.failed", "design.reloaded"];
    for (const event of once) assert(of(event).length === 1, `${of(event).length} ${event} lines: ${lines.join("\n")}`);
    assert(of("login.ok").length === 2 && of("session.start").length === 2, `two logins and sessions: ${lines.join("\n")}`);
    for (const event of ["session.end", "lock.refused", "store.failed", "method.failed"])
      assert(of(event).length >= 1, `no ${event} line: ${lines.join("\n")}`);
    const failed = of("login.failed")[0];
    assert(failed.name.startsWith("Mallory\\n{") && failed.name.includes("\\x1b[2J") && failed.address === "127.0.0.1", `the failed login: ${JSON.stringify(failed).slice(0, 300)}`);
    assert(!entries.some((e) => e.event === "server.stop" && e !== of("server.stop")[0]), "a forged line got through");
    const annStarted = of("session.start").find((e) => e.person === "Ann");
    assert(annStarted?.address === "127.0.0.1", `Ann's session: ${JSON.stringify(annStarted)}`);
    const bobEnded = of("session.end").find((e) => e.person === "Bob");
    assert(bobEnded?.why === "logout", `Bob's session end: ${JSON.stringify(bobEnded)}`);
    assert(of("lock.refused")[0].person === "Bob" && of("lock.refused")[0].message.includes("Ann is editing it"), `the lock: ${JSON.stringify(of("lock.refused")[0])}`);
    assert(!lines.some((line) => line.includes(check.server.token ?? "no token")), "the log holds the run's token");
  },
};

export default [restart, metrics, log];
