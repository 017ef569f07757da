// The pages as assistive technology meets them: an accessibility audit by axe-core on the
// demonstration, the start page, an open question, each tool and the login page, with no
// violation; and every control of the demonstration with a role and a name that is neither
// the value it holds nor an instance's name.
import AxeBuilder from "@axe-core/playwright";
import { assert, openDesktop, waitUntil } from "./desktop.mjs";

const TITLE = "quenexample";
const SIZE = { width: 1100, height: 720 };

// Fails with each violation axe finds on the page as it stands, its rule and where.
export async function audit(page, what) {
  const { violations } = await new AxeBuilder({ page }).analyze();
  const found = violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
  assert(!found.length, `axe finds on ${what}:\n${found.join("\n")}`);
}

// The controls drawn, as [role, name, value] of each.
const controls = () =>
  [...document.querySelectorAll(".obj")]
    .filter((el) => !el.hidden && el.hasAttribute("tabindex"))
    .map((el) => [el.getAttribute("role"), el.getAttribute("aria-label"), el.querySelector(":scope > .value")?.textContent ?? "", el.dataset.name]);

export default [
  {
    name: "axe finds nothing on the demonstration, an open question, the list tool, the date tool and the start page",
    module: "Pravel",
    async run(check) {
      const { page } = await openDesktop(check, { title: TITLE, size: SIZE });
      await audit(page, "the demonstration");

      await page.getByRole("button", { name: "setvar", exact: true }).click();
      await page.getByRole("dialog", { name: "Set the Var" }).waitFor();
      await audit(page, "an open question");
      await page.keyboard.press("Escape");
      await page.getByRole("dialog", { name: "fred is" }).waitFor();
      await page.keyboard.press("Enter");
      await waitUntil(page, "no dialog", () => !document.querySelector("[data-dialog]"));

      await page.locator('[data-name="mainlist"] [data-name="_DL_¬63"]').click();
      const listTool = page.getByRole("dialog", { name: "Select an item" });
      await listTool.waitFor();
      await audit(page, "the list tool");
      await page.keyboard.press("Escape");
      await listTool.waitFor({ state: "detached" });

      await page.locator('[data-name="fred"] [data-name="_DDate_¬71"]').click();
      const dateTool = page.locator('[data-form][data-title="DateTool"]');
      await dateTool.waitFor();
      await audit(page, "the date tool");
      await page.keyboard.press("Escape");
      await dateTool.waitFor({ state: "detached" });

      await page.click(`[data-form][data-title="${TITLE}"] .close-box`);
      await page.locator(".start-form").first().waitFor();
      await audit(page, "the start page");
    },
  },
  {
    name: "axe finds nothing on the login page",
    users: { ann: "a long enough password" },
    async run({ browser, server }) {
      const context = await browser.newContext({ viewport: SIZE });
      const page = await context.newPage();
      await page.goto(server.address);
      await page.locator("form").waitFor();
      await audit(page, "the login page");
    },
  },
  {
    name: "every control of the demonstration has a role and a name, never its value or an instance's name",
    module: "Pravel",
    async run(check) {
      const { page } = await openDesktop(check, { title: TITLE, size: SIZE });
      await waitUntil(page, "the record rows", () => document.querySelectorAll('[role="gridcell"]').length > 0);
      const drawn = await page.evaluate(controls);
      assert(drawn.length > 20, `only ${drawn.length} controls drawn`);
      for (const [role, name, value, objectName] of drawn) {
        const what = `${objectName} (${role}) named ${JSON.stringify(name)}`;
        assert(role && role !== "presentation", `${objectName} has no role`);
        // A grid's cell is read by what it holds, under its column's header.
        if (role === "gridcell") continue;
        assert(name, `${what} has no name`);
        assert(!/^_[^_]+_/.test(name), `${what} is named by its instance name`);
        assert(!value || name !== value || name === objectName, `${what} is named by its value`);
      }
      const dropDown = page.locator('[data-name="Analyte"] [data-name="_DLook_¬83"]');
      assert((await dropDown.getAttribute("aria-label")) === "Drop down Analyte", `the drop-down is named ${await dropDown.getAttribute("aria-label")}`);
    },
  },
];
