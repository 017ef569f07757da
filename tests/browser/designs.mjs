// Designs edited while serving: the page offers to reopen a form whose design file changed,
// reopens it with the new design in its place, keeps the running form when the new design
// does not load, and says no more of that once the design is mended.
import { readFileSync, utimesSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { assert, box, expectText, openDesktop } from "./desktop.mjs";

const win = (title) => `[data-form][data-title="${title}"]`;
const HEADING = '[data-name="heading"]';

// Writes the design as an editor saving it later would: its file dated on each time.
let saves = 0;
function save(file, text) {
  writeFileSync(file, text);
  const later = new Date(Date.now() + ++saves * 2000);
  utimesSync(file, later, later);
}

export default [
  {
    name: "a design edited while serving is offered, and the form reopens with it in its place",
    async run(check) {
      const { page, sent } = await openDesktop(check);
      const reopen = page.locator(`${win("Example")} .reopen-box`);
      assert(!(await reopen.isVisible()), "the reopen box shows before the design changed");
      const before = await box(page, "heading");

      const file = join(check.server.quenDir, "Example.json");
      const original = readFileSync(file, "utf8");
      assert(original.includes("A form of the Quen run time"), "the Example design has moved on");
      save(file, original.replace("A form of the Quen run time", "Edited while serving"));
      await reopen.waitFor({ state: "visible", timeout: 5000 });
      await expectText(page, HEADING, "A form of the Quen run time");
      await reopen.click();
      await expectText(page, HEADING, "Edited while serving");
      assert(sent.some((m) => m.kind === "reopen" && m.title === "Example"), `sent ${JSON.stringify(sent.slice(-3))}`);
      await reopen.waitFor({ state: "hidden", timeout: 5000 });
      const after = await box(page, "heading");
      assert(after.x === before.x && after.y === before.y, `the form moved from ${JSON.stringify(before)} to ${JSON.stringify(after)}`);

      // A design that does not load: the form runs on and the status line says why.
      save(file, "{\"title\": ");
      await reopen.waitFor({ state: "visible", timeout: 5000 });
      await reopen.click();
      await page.waitForFunction(() => document.querySelector("[data-status]")?.textContent.includes("does not load"), null, { timeout: 5000 });
      const status = await page.locator("[data-status]").textContent();
      assert(status.includes('The design of "Example" does not load; the form runs on') && status.includes("Example.json"), `the status line says ${status}`);
      await expectText(page, HEADING, "Edited while serving");
      assert(await reopen.isVisible(), "the reopen box went although the design still does not load");

      // Mended, it loads, and the status line no longer says it does not.
      save(file, original);
      await reopen.click();
      await expectText(page, HEADING, "A form of the Quen run time");
      await page.waitForFunction(() => !document.querySelector("[data-status]")?.textContent.includes("does not load"), null, { timeout: 5000 });
    },
  },
];
