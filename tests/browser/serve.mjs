// Starts `quen serve` from a build directory and reads the address it prints.
import { spawn, spawnSync } from "node:child_process";
import { cpSync, existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

// QUEN_BUILD_DIR, else the build/ of the checkout this file is in.
export function buildDir() {
  return resolve(process.env.QUEN_BUILD_DIR ?? fileURLToPath(new URL("../../build", import.meta.url)));
}

// A fresh copy of the Quen directory the build made, so that what one check changes in
// the tables (a delete) never reaches the next check or the next run.
function freshQuenDir(build) {
  const dir = mkdtempSync(join(tmpdir(), "quen-browser-"));
  cpSync(join(build, "quen-data"), dir, { recursive: true });
  return dir;
}

// Writes a users file of the people ({name: password}, or {name: {password, designer}}) with
// quen user add, as a person would.
function usersFile(program, dir, people) {
  const file = join(dir, "users.json");
  for (const [name, person] of Object.entries(people)) {
    const { password, designer } = typeof person === "string" ? { password: person } : person;
    const args = ["user", "add", name, "--users", file, ...(designer ? ["--designer"] : [])];
    const made = spawnSync(program, args, { input: `${password}\n` });
    if (made.status !== 0) throw new Error(`quen user add ${name} failed: ${made.stderr}`);
  }
  return file;
}

// designs: extra form designs for this run only, by name, as objects. users: the people who
// log in, as usersFile takes them; without them the printed address's token admits. more:
// further arguments of quen serve. besides: another server's folder and users file to share,
// as a second quen serve on one project does; that server's end removes them.
export async function startServe(module = "Example", designs = {}, users = null, more = [], besides = null) {
  const build = buildDir();
  const program = join(build, "quen");
  if (!existsSync(program)) throw new Error(`no quen program in ${build}; build first or set QUEN_BUILD_DIR`);
  const quenDir = besides?.quenDir ?? freshQuenDir(build);
  for (const [name, design] of Object.entries(designs)) writeFileSync(join(quenDir, `${name}.json`), JSON.stringify(design));
  const args = ["serve", module, "--port", "0", "--alias", `Quen=${quenDir}`, ...more];
  const usersAt = besides?.usersFile ?? (users ? usersFile(program, quenDir, users) : null);
  if (usersAt) args.push("--users", usersAt);
  const child = spawn(program, args, { stdio: ["ignore", "pipe", "pipe"] });
  let out = "";
  let err = "";
  child.stderr.on("data", (d) => (err += d));
  const exited = new Promise((resolve) =>
    child.on("exit", (code, signal) => {
      if (!besides) rmSync(quenDir, { recursive: true, force: true });
      resolve({ code, signal });
    }),
  );
  const address = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`quen serve printed no address in 10 s: ${out}${err}`)), 10_000);
    child.stdout.on("data", (d) => {
      out += d;
      const m = out.match(/ at (http:\/\/\S+)\n/);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    exited.then(({ code }) => {
      clearTimeout(timer);
      reject(new Error(`quen serve ended (${code}) before it printed an address: ${err}`));
    });
  });
  const url = new URL(address);
  return {
    address,
    pid: child.pid,
    origin: url.origin,
    quenDir,
    usersFile: usersAt,
    token: url.searchParams.get("token"),
    stderr: () => err,
    stdout: () => out,
    // Resolves to how it ended, when it ends by itself or by a signal sent from elsewhere.
    exited,
    // Ends it with the signal, SIGTERM unless another is named, and with a second SIGTERM
    // should an edit left open keep it draining; resolves to how it ended.
    async stop(signal = "SIGTERM") {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill(signal);
        const again = setTimeout(() => child.exitCode === null && child.kill("SIGTERM"), 2000);
        exited.then(() => clearTimeout(again));
      }
      return exited;
    },
  };
}

// Opens a session as a browser does at the printed address: the headers that its requests
// carry, its cookie and the page's tab ticket. The tab drives the session once a stream
// with those headers attached.
export async function admit(server) {
  const page = await fetch(server.address);
  if (!page.ok) throw new Error(`the page answered ${page.status}`);
  const cookie = page.headers.get("set-cookie").split(";")[0];
  const ticket = (await page.text()).match(/token=([0-9a-f]+)/)[1];
  return { Cookie: cookie, "X-Quen-Token": ticket };
}
