// The deployment through haproxy, in headless Chromium: two people log in through the
// balancer and land on different processes, each kept on theirs by the balancer's cookie and
// known there by their own address; one posts an edit and the other, on the other process,
// sees it; /healthz answers through the balancer; a SIGTERM drains one process while its
// person still posts an open edit, new people go to the other, and once it has gone its
// person's page comes back to a login there. Run beside a throwaway PostgreSQL:
//   QUEN_BUILD_DIR=$PWD/build bash scripts/with-postgres node tests/deploy/balancer.mjs
import { readFileSync } from "node:fs";
import { launchChromium } from "../browser/chromium.mjs";
import { assert, waitUntil } from "../browser/desktop.mjs";
import { balancerSource, get, startCluster } from "./cluster.mjs";

const users = { Ann: "apple pie", Bob: "hunter2", Cleo: "tea cakes" };
const colours = {
  title: "Colours",
  page: {
    w: 6000, h: 3000, children: [{
      type: "tableFrame", name: "frame", table: ":Shared:DeployColours", x: 100, y: 100, w: 5000, h: 1100, children: [{
        type: "record", name: "TheRecord", x: 0, y: 0, w: 5000, h: 220, children: [
          { type: "field", name: "tab", field: "TabName", x: 60, y: 20, w: 1400, h: 180 },
          { type: "field", name: "words", field: "Text", x: 1600, y: 20, w: 3300, h: 180 },
        ],
      }],
    }],
  },
};
const fixture = readFileSync(new URL("../../data/tables/TABTEXT.json", import.meta.url), "utf8");

const started = Date.now();
const cluster = await startCluster({
  module: "Colours", designs: { Colours: colours }, tables: { DeployColours: fixture }, users,
});
const browser = await launchChromium();
const problems = [];
let failed = false;

// The JSON log lines of a process.
const logOf = (server) => server.stderr().split("\n").filter((l) => l.startsWith("{")).map((l) => JSON.parse(l));
// The process (0 or 1) whose balancer cookie the browser holds.
async function processOf(context) {
  const cookie = (await context.cookies()).find((c) => c.name === "QUENSERVER");
  return cookie ? ["quen1", "quen2"].indexOf(cookie.value) : -1;
}
async function logIn(name) {
  const context = await browser.newContext({ ignoreHTTPSErrors: true, viewport: { width: 1024, height: 720 } });
  const page = await context.newPage();
  page.on("pageerror", (e) => problems.push(`${name}'s page: ${e.message}`));
  await page.goto(`${cluster.origin}/`);
  await page.getByLabel("Name").fill(name);
  await page.getByLabel("Password").fill(users[name]);
  await page.getByRole("button", { name: "Log in" }).click();
  await page.locator('[data-form][data-title="Colours"]').waitFor();
  return { name, context, page, at: await processOf(context) };
}
const words = (page, row) => page.locator('[data-name="words"]').nth(row);
const shows = (page, row, text) =>
  waitUntil(page, `record ${row} showing ${JSON.stringify(text)}`, ([r, t]) =>
    document.querySelectorAll('[data-name="words"] .value')[r]?.textContent === t, [row, text]);
async function edit(page, row, text) {
  const b = await words(page, row).boundingBox();
  await page.mouse.click(b.x + b.width / 2, b.y + b.height / 2);
  await page.keyboard.press("F9");
  await page.keyboard.press("Control+a");
  await page.keyboard.type(text);
}

async function check(name, run) {
  try {
    await run();
    if (problems.length) throw new Error(problems.splice(0).join("\n"));
    console.log(`ok - ${name}`);
  } catch (e) {
    failed = true;
    console.log(`not ok - ${name}\n  ${String(e.stack ?? e).replaceAll("\n", "\n  ")}`);
    for (const [i, server] of cluster.servers.entries()) console.log(`  quen${i + 1} said: ${server.stderr().trim().split("\n").slice(-5).join("\n  ")}`);
    console.log(`  haproxy said: ${cluster.balancer.said().trim().split("\n").slice(-10).join("\n  ")}`);
    throw e;
  }
}

try {
  let ann, bob;
  await check("two people through the balancer land on the two processes, known by their own address", async () => {
    ann = await logIn("Ann");
    bob = await logIn("Bob");
    // Round robin gives the next person the other process; a third one would, if not.
    if (bob.at === ann.at) bob = await logIn("Bob");
    assert(ann.at >= 0 && bob.at >= 0 && ann.at !== bob.at, `Ann is on process ${ann.at + 1}, Bob on ${bob.at + 1}`);
    for (const person of [ann, bob]) {
      const starts = logOf(cluster.servers[person.at]).filter((e) => e.event === "session.start" && e.person === person.name);
      assert(starts.length >= 1, `no session of ${person.name} on process ${person.at + 1}`);
      assert(starts.every((e) => e.address === "127.0.0.1"), `${person.name}'s session is known by ${starts.map((e) => e.address)}, not by the browser's address (the balancer's is ${balancerSource})`);
    }
  });

  await check("a post on one process shows on the other's desktop, and the cookie keeps each person on theirs", async () => {
    await edit(ann.page, 0, "Sunlit through the balancer");
    await ann.page.keyboard.press("F9");
    await shows(ann.page, 0, "Sunlit through the balancer");
    await shows(bob.page, 0, "Sunlit through the balancer");
    // A reload is the same session on the same process.
    for (const person of [ann, bob]) {
      await person.page.reload();
      await person.page.locator('[data-form][data-title="Colours"]').waitFor();
      assert((await processOf(person.context)) === person.at, `${person.name} moved to another process`);
    }
    await shows(bob.page, 0, "Sunlit through the balancer");
  });

  await check("/healthz answers through the balancer", async () => {
    const health = await get(`${cluster.origin}/healthz`, cluster.ca);
    assert(health.status === 200 && health.body === "serving\n", `/healthz answered ${health.status} ${JSON.stringify(health.body)}`);
  });

  await check("a SIGTERM drains one process: its person posts an open edit, new people go to the other, then the page comes back there", async () => {
    const drained = cluster.servers[ann.at];
    await edit(ann.page, 1, "Posted while draining");
    // The desktop has the typing once the page shows it back.
    await shows(ann.page, 1, "Posted while draining");
    process.kill(drained.pid, "SIGTERM");
    await waitUntil(ann.page, "the restart's warning", (w) => document.querySelector("[data-connection]")?.textContent === w,
      "The server is restarting: post or cancel your edit");
    // The balancer sees the process's 503 within two checks and sends no one new to it:
    // then, round robin as it is, every new person goes to the other.
    for (let i = 0, inARow = 0; inARow < 4; i++) {
      const page = await get(`${cluster.origin}/`, cluster.ca);
      const to = String(page.headers["set-cookie"] ?? "").match(/QUENSERVER=(quen\d)/)?.[1];
      inARow = to === `quen${bob.at + 1}` && page.status === 200 ? inARow + 1 : 0;
      assert(i < 100, `new people still go to the draining process: ${page.status} ${to}`);
      if (!inARow) await new Promise((r) => setTimeout(r, 200));
    }
    const cleo = await logIn("Cleo");
    assert(cleo.at === bob.at, `Cleo went to process ${cleo.at + 1}, which drains`);
    // Ann's edit still reaches her process and lands; with it the drain ends.
    await ann.page.keyboard.press("F9");
    const { code, signal } = await drained.exited;
    assert(code === 0, `the drained process ended with ${signal ?? code}`);
    await shows(bob.page, 1, "Posted while draining");
    await shows(cleo.page, 1, "Posted while draining");
    await ann.page.getByText("The server was restarted: log in again for a fresh desktop.").waitFor({ timeout: 15_000 });
    assert((await processOf(ann.context)) === bob.at, "Ann's page did not come back on the other process");
    await ann.page.getByLabel("Name").fill("Ann");
    await ann.page.getByLabel("Password").fill(users.Ann);
    await ann.page.getByRole("button", { name: "Log in" }).click();
    await shows(ann.page, 1, "Posted while draining");
  });
} catch {
  // Reported by its check.
} finally {
  await browser.close();
  const ends = await cluster.stop();
  for (const [i, { code, signal }] of ends.entries())
    if (code !== 0 && !failed) {
      failed = true;
      console.log(`not ok - quen${i + 1} ended with ${signal ?? code}`);
    }
}
console.log(`the deployment check ${failed ? "failed" : "passed"} in ${((Date.now() - started) / 1000).toFixed(1)} s`);
process.exit(failed ? 1 : 0);
