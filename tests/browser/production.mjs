// quen serve as a service: its metrics, read by the Prometheus client's own parser, hold every
// family and move as people use the server; /healthz says when a store is out of reach.
import { spawnSync } from "node:child_process";
import { assert, waitUntil } from "./desktop.mjs";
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

export default [
  {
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
  },
];
