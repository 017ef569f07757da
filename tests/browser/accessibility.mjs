// The demonstration as assistive technology sees it: its buttons, fields, check boxes,
// table frames, the list tool and a question dialog found by role and name, and the
// keyboard focus on the object the host focused.
import { assert, openDesktop, waitUntil } from "./desktop.mjs";

const TITLE = "quenexample";
const SIZE = { width: 1100, height: 720 };
// The roles of fields that take typing: their keyboard focus is the page's typing input.
const TYPED = ["textbox", "gridcell"];

// Where the keyboard focus is: the focused object's name, or the label of the typing input.
const focusedNow = () => {
  const drawn = document.querySelector(".obj.focused");
  const active = document.activeElement;
  return {
    drawn: drawn?.dataset.id ?? null,
    role: drawn?.getAttribute("role") ?? null,
    name: drawn?.dataset.name ?? null,
    active: active?.dataset?.id ?? null,
    typing: active?.classList.contains("typing") ? active.getAttribute("aria-label") : null,
  };
};

export default [
  {
    name: "the demonstration's controls, the list tool and a question are found by role and name",
    module: "Pravel",
    async run(check) {
      const { page } = await openDesktop(check, { title: TITLE, size: SIZE });
      const form = page.getByRole("region", { name: TITLE });
      await form.waitFor();
      // The picture buttons are named by their captions; "BMega" is a picture button's and a
      // push button's.
      const buttons = { BLatch: 1, BClose: 1, BMega: 2, Bshadow: 1, Bcclose: 1, setvar2: 1, Bweirdclose: 1, setvar: 1 };
      for (const [name, count] of Object.entries(buttons))
        assert((await form.getByRole("button", { name, exact: true }).count()) === count, `not ${count} buttons named ${name}`);
      const fields = form.getByRole("textbox", { name: "ListField" });
      assert((await fields.count()) === 5, `${await fields.count()} text boxes named ListField`);

      const confirm = form.getByRole("checkbox", { name: "Confirm Delete" });
      assert((await confirm.getAttribute("aria-checked")) === "false", "Confirm Delete starts ticked");
      await confirm.click();
      await waitUntil(page, "Confirm Delete ticked", () =>
        document.querySelector('[role="checkbox"][aria-label="Confirm Delete"]')?.getAttribute("aria-checked") === "true");
      assert((await form.getByRole("checkbox", { name: "Confirm Change" }).count()) === 1, "no check box Confirm Change");

      // The table frame _LT_2 is an instance: it is named after the box it stands in.
      const grid = form.getByRole("grid", { name: "mybox" });
      assert((await grid.getByRole("columnheader", { name: "TextLabel" }).count()) === 1, "the grid has no TextLabel column");
      const rows = grid.getByRole("row");
      assert((await rows.count()) >= 6, `the grid has ${await rows.count()} rows`);
      assert((await rows.nth(1).getByRole("gridcell").first().textContent()) === "Amber", "the first record is not Amber");

      // The list tool, a dialog of its own, holds a list box of the column's texts.
      await page.locator('[data-name="mainlist"] [data-name="_DL_¬63"]').click();
      const tool = page.getByRole("dialog", { name: "Select an item" });
      await tool.waitFor();
      const list = tool.getByRole("listbox", { name: "List" });
      await list.getByRole("option", { name: "Reefs in shallow warm water" }).click();
      await tool.waitFor({ state: "detached" });
      await waitUntil(page, "the pick in the field", () =>
        [...document.querySelectorAll('[data-name="mainlist"] [role="textbox"]')].some((e) => e.textContent === "Reefs in shallow warm water"));

      await form.getByRole("button", { name: "setvar", exact: true }).click();
      const question = page.getByRole("dialog", { name: "Set the Var" });
      await question.waitFor();
      const described = await question.evaluate((el) => document.getElementById(el.getAttribute("aria-describedby"))?.textContent);
      assert(described === "set it", `the question is described as ${JSON.stringify(described)}`);
      await question.getByRole("button", { name: "No" }).click();
      const stop = page.getByRole("dialog", { name: "fred is" });
      await stop.getByRole("button", { name: "OK" }).click();
      await stop.waitFor({ state: "detached" });
    },
  },
  {
    name: "the keyboard focus follows the host's focus round the demonstration",
    module: "Pravel",
    async run(check) {
      const { page } = await openDesktop(check, { title: TITLE, size: SIZE });
      const seen = new Set();
      for (let i = 0; i < 12; i++) {
        await page.keyboard.press("Tab");
        await waitUntil(page, "a focused object drawn", () => document.querySelector(".obj.focused"));
        await page.waitForTimeout(50);
        const f = await page.evaluate(focusedNow);
        if (TYPED.includes(f.role)) assert(f.typing === f.name, `the field ${f.name} has the focus, the keyboard ${JSON.stringify(f)}`);
        else assert(f.active === f.drawn, `the host focused ${f.name} (${f.role}), the page ${JSON.stringify(f)}`);
        seen.add(f.role);
      }
      assert(seen.has("button") && TYPED.some((r) => seen.has(r)), `the focus went only round ${[...seen]}`);
    },
  },
];
