// The deployment of docs/deploy.md on this machine: two quen serve processes on one
// PostgreSQL database (QUEN_TEST_POSTGRES, as scripts/with-postgres starts it), and haproxy
// in front of them on a free port with deploy/haproxy.cfg as it stands, TLS at the balancer
// with a throwaway certificate. The balancer connects to the processes from 127.0.0.2, the
// one address they trust as a proxy, so a session known by any other address got it from the
// PROXY header. Every process started here is ended by its id, also when the caller fails or
// is interrupted.
import { spawn, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync, cpSync } from "node:fs";
import { request } from "node:https";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { buildDir, startServe } from "../browser/serve.mjs";

export const balancerSource = "127.0.0.2";
const config = fileURLToPath(new URL("../../deploy/haproxy.cfg", import.meta.url));

// The ids of everything started and not yet ended, ended on the way out whatever the way.
const running = new Set();
process.on("exit", () => {
  for (const pid of running) {
    try {
      process.kill(pid, "SIGKILL");
    } catch {}
  }
});
for (const signal of ["SIGINT", "SIGTERM"]) process.on(signal, () => process.exit(130));

// A GET over TLS trusting ca: resolves to the status and the body.
export function get(url, ca, headers = {}) {
  return new Promise((resolve, reject) => {
    const req = request(url, { ca, headers }, async (res) => {
      let body = "";
      for await (const chunk of res) body += chunk;
      resolve({ status: res.statusCode, headers: res.headers, body });
    });
    req.on("error", reject);
    req.end();
  });
}

async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

function run(program, args, input) {
  const done = spawnSync(program, args, { input, encoding: "utf8" });
  if (done.status !== 0) throw new Error(`${program} ${args.join(" ")} failed: ${done.stderr}`);
  return done.stdout;
}

// A certificate for 127.0.0.1, with its key in the same file, as haproxy takes it.
function certificate(dir) {
  const key = join(dir, "lb-key.pem");
  const cert = join(dir, "lb-cert.pem");
  run("openssl", ["req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
    "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-days", "1", "-keyout", key, "-out", cert]);
  const both = join(dir, "lb.pem");
  writeFileSync(both, readFileSync(cert, "utf8") + readFileSync(key, "utf8"));
  return { pem: both, ca: readFileSync(cert, "utf8") };
}

// Builds the fixtures tables into the database as a person does: quen build-data --into.
function buildTables(tables, database) {
  const data = mkdtempSync(join(tmpdir(), "quen-deploy-data-"));
  try {
    mkdirSync(join(data, "designs"));
    mkdirSync(join(data, "tables"));
    for (const [name, fixture] of Object.entries(tables)) writeFileSync(join(data, "tables", `${name}.json`), fixture);
    run(join(buildDir(), "quen"), ["build-data", data, join(data, "out"), "--alias", `Shared=${database}`, "--into", "Shared"]);
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
}

function startHaproxy(env) {
  const child = spawn("haproxy", ["-db", "-f", config], { env: { ...process.env, ...env }, stdio: ["ignore", "pipe", "pipe"] });
  running.add(child.pid);
  let said = "";
  child.stdout.on("data", (d) => (said += d));
  child.stderr.on("data", (d) => (said += d));
  const exited = new Promise((resolve) => child.on("exit", (code, signal) => {
    running.delete(child.pid);
    resolve({ code, signal });
  }));
  return {
    pid: child.pid,
    said: () => said,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) process.kill(child.pid, "SIGTERM");
      return exited;
    },
  };
}

// module: the form each process serves; designs: form designs by name; tables: fixtures
// (JSON text) built into the database as :Shared:<name>; users: {name: password}; more:
// further arguments of each quen serve.
export async function startCluster({ module, designs = {}, tables = {}, users = {}, more = [] }) {
  const database = process.env.QUEN_TEST_POSTGRES;
  if (!database) throw new Error("the deployment needs PostgreSQL: run it under bash scripts/with-postgres");
  const dir = mkdtempSync(join(tmpdir(), "quen-deploy-"));
  const servers = [];
  let balancer = null;
  const stop = async () => {
    await balancer?.stop();
    const ends = await Promise.all(servers.map((server) => server.stop()));
    rmSync(dir, { recursive: true, force: true });
    return ends;
  };
  try {
    buildTables(tables, database);
    // The project's folder, which both processes serve.
    const quenDir = join(dir, "quen");
    cpSync(join(buildDir(), "quen-data"), quenDir, { recursive: true });
    const usersFile = join(dir, "users.json");
    for (const [name, password] of Object.entries(users))
      run(join(buildDir(), "quen"), ["user", "add", name, "--users", usersFile], `${password}\n`);
    const args = ["--alias", `Shared=${database}`, "--trusted-proxy", balancerSource, "--log-format", "json", ...more];
    for (let i = 0; i < 2; i++) {
      const server = await startServe(module, designs, null, args, { quenDir, usersFile: Object.keys(users).length ? usersFile : null });
      running.add(server.pid);
      server.exited.then(() => running.delete(server.pid));
      servers.push(server);
    }
    const tls = certificate(dir);
    const port = await freePort();
    balancer = startHaproxy({
      QUEN_LB_BIND: `127.0.0.1:${port}`,
      QUEN_LB_CERT: tls.pem,
      QUEN_LB_SOURCE: balancerSource,
      QUEN_LB_LOG: "stderr",
      QUEN_SERVER_1: new URL(servers[0].origin).host,
      QUEN_SERVER_2: new URL(servers[1].origin).host,
    });
    const origin = `https://127.0.0.1:${port}`;
    // Ready once the balancer answers for its processes.
    for (let i = 0; ; i++) {
      const answered = await get(`${origin}/healthz`, tls.ca).catch(() => null);
      if (answered?.status === 200) break;
      if (i === 100) throw new Error(`haproxy did not answer in 10 s: ${balancer.said()}`);
      await new Promise((r) => setTimeout(r, 100));
    }
    return { origin, ca: tls.ca, servers, balancer, quenDir, stop };
  } catch (e) {
    await stop();
    throw e;
  }
}
