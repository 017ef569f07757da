// Browser checks of quen serve: starts the built program on the example form for each
// check, drives Debian's chromium and reports (an argument runs only the checks whose names
// hold it); after each check the server must stop
// cleanly on SIGTERM and the page must have reported no errors. Builds nothing;
// QUEN_BUILD_DIR names the build (default this checkout's build/). Exits non-zero when a check
// fails.
import { mkdirSync } from "node:fs";
import accessibility from "./accessibility.mjs";
import audit from "./audit.mjs";
import changes from "./changes.mjs";
import composition from "./composition.mjs";
import { launchChromium } from "./chromium.mjs";
import { openDesktop } from "./desktop.mjs";
import interaction from "./interaction.mjs";
import layout from "./layout.mjs";
import keys from "./keys.mjs";
import lists from "./lists.mjs";
import merge from "./merge.mjs";
import people from "./people.mjs";
import pictures from "./pictures.mjs";
import production from "./production.mjs";
import reach from "./reach.mjs";
import safety from "./safety.mjs";
import sessions from "./sessions.mjs";
import demonstration from "./demonstration.mjs";
import dialogFocus from "./dialog-focus.mjs";
import databases from "./databases.mjs";
import demonstrationClasses from "./demonstration-classes.mjs";
import designs from "./designs.mjs";
import designGeometry from "./design-geometry.mjs";
import designPage from "./design-page.mjs";
import designPictures from "./design-pictures.mjs";
import designers from "./designers.mjs";
import designSession from "./design-session.mjs";
import editing from "./editing.mjs";
import history from "./history.mjs";
import windows from "./windows.mjs";
import zoom from "./zoom.mjs";
import { startServe } from "./serve.mjs";

const artifacts = new URL("./artifacts/", import.meta.url);

// Pictures for a person to look at: each form as the page draws it.
const screenshots = [
  ["Example", "Example", "example.png"],
  ["Pravel", "quenexample", "demonstration.png"],
].map(([module, title, file]) => ({
  name: `a screenshot of ${title} in artifacts/${file}`,
  module,
  async run(check) {
    const { page } = await openDesktop(check, { title });
    mkdirSync(artifacts, { recursive: true });
    await page.screenshot({ path: new URL(file, artifacts).pathname });
  },
}));

const browser = await launchChromium();
let passed = 0;
let failed = 0;
// An argument keeps only the checks whose names hold it.
const only = process.argv[2] ?? "";
const checks = [...layout, ...interaction, ...editing, ...composition, ...keys, ...lists, ...safety, ...sessions, ...people, ...production, ...databases, ...merge, ...history, ...demonstration, ...demonstrationClasses, ...windows, ...reach, ...dialogFocus, ...designs, ...designGeometry, ...designPage, ...designers, ...designSession, ...zoom, ...accessibility, ...audit, ...changes, ...pictures, ...designPictures, ...screenshots];
for (const check of checks.filter((c) => c.name.includes(only))) {
  let server;
  try {
    await check.before?.();
    server = await startServe(check.module ?? "Example", check.designs, check.users, check.serveArgs);
    const problems = [];
    await check.run({ browser, server, problems });
    if (problems.length) throw new Error(problems.join("\n"));
    const { code, signal } = await server.stop();
    server = null;
    if (code !== 0) throw new Error(`quen serve ended with ${signal ?? code} on SIGTERM`);
    console.log(`ok - ${check.name}`);
    passed++;
  } catch (e) {
    console.log(`not ok - ${check.name}\n  ${String(e.message ?? e).replaceAll("\n", "\n  ")}`);
    if (server?.stderr()) console.log(`  quen serve said: ${server.stderr().trim()}`);
    failed++;
  } finally {
    await server?.stop();
    for (const context of browser.contexts()) await context.close();
  }
}
await browser.close();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
