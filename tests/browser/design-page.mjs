// Design mode as the page decides it, against a stand-in for the host's design side: what
// each gesture sends (one edit message per gesture), how a drag is drawn before the host
// answers, the selection by click, Shift+click, rubber band, Tab and Escape, the palette,
// the inspector, the object tree and the question on leaving.
import { readFileSync } from "node:fs";
import { assert, waitUntil } from "./desktop.mjs";
import { startStandIn } from "./design/stand-in.mjs";

const EXAMPLE = JSON.parse(readFileSync(new URL("../../data/designs/Example.json", import.meta.url), "utf8"));
const PALETTE = { kinds: ["box", "text", "field", "checkBox", "dropDown", "listBox", "button", "bitmap", "line", "list", "tableFrame"], classes: [{ name: "BConfirm", kind: "button" }] };
const TABLES = { ":Quen:TabText": ["Field1", "Field2"] };

// A page on a stand-in of the Example form, in design mode; more goes to the stand-in.
async function designing(check, run, more = {}) {
  const standIn = await startStandIn(EXAMPLE, { palette: PALETTE, tables: TABLES, ...more });
  try {
    const context = await check.browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    page.on("pageerror", (e) => check.problems.push(`page error: ${e.message}`));
    page.on("console", (m) => m.type() === "error" && check.problems.push(`console: ${m.text()}`));
    await page.goto(standIn.address);
    await page.locator(".design-box").click();
    await page.locator(".design-layer").waitFor();
    const edits = () => standIn.received.filter((m) => m.kind === "design" && m.op === "edit");
    await run({ page, standIn, edits, lastEdit: () => edits().at(-1)?.edits });
  } finally {
    await standIn.stop();
  }
}

const box = async (page, name) => {
  const b = await page.locator(`.client [data-name="${name}"]`).boundingBox();
  if (!b) throw new Error(`no object ${name} drawn`);
  return b;
};
// A click near the object's top left corner; {shift: true} holds Shift meanwhile.
const clickObject = async (page, name, { shift = false } = {}) => {
  const b = await box(page, name);
  if (shift) await page.keyboard.down("Shift");
  await page.mouse.click(b.x + 5, b.y + 5);
  if (shift) await page.keyboard.up("Shift");
};
const selected = (page) =>
  page.evaluate(() => [...document.querySelectorAll(".design-selected")].map((f) => document.querySelector(`.client [data-id="${f.dataset.selected}"]`)?.dataset.name));
const idOf = (page, name) => page.locator(`.client [data-name="${name}"]`).getAttribute("data-id");
async function answered(page, count, edits) {
  await waitUntil(page, `edit message ${count}`, () => true);
  for (let i = 0; i < 50 && edits().length < count; i++) await page.waitForTimeout(20);
  assert(edits().length === count, `${edits().length} edit messages, not ${count}`);
}
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

export default [
  {
    name: "design mode: a click, Shift+click, a rubber band, Tab and Escape choose what is selected",
    async run(check) {
      await designing(check, async ({ page }) => {
        await clickObject(page, "heading");
        assert(same(await selected(page), ["heading"]), `selected ${await selected(page)}`);
        assert((await page.locator(".design-handle").count()) === 8, "a selected object shows eight handles");
        await clickObject(page, "swatch", { shift: true });
        assert(same(await selected(page), ["heading", "swatch"]), `Shift+click gave ${await selected(page)}`);
        await clickObject(page, "heading", { shift: true });
        assert(same(await selected(page), ["swatch"]), `a second Shift+click gave ${await selected(page)}`);

        // A band from empty space round the objects on the right takes them whole.
        const list = await box(page, "fruitField");
        const swatch = await box(page, "swatch");
        await page.mouse.move(list.x - 5, list.y - 5);
        await page.mouse.down();
        await page.mouse.move(swatch.x + swatch.width + 5, swatch.y + swatch.height + 5, { steps: 4 });
        assert(await page.locator(".design-band").isVisible(), "no band drawn while dragging");
        await page.mouse.up();
        const band = (await selected(page)).sort();
        assert(band.length === 3 && band.includes("fruitField") && band.includes("swatch"), `the band selected ${band}`);

        await clickObject(page, "heading");
        await page.keyboard.press("Tab");
        assert(same(await selected(page), ["panel"]), `Tab went to ${await selected(page)}`);
        await page.keyboard.press("Shift+Tab");
        assert(same(await selected(page), ["heading"]), `Shift+Tab went to ${await selected(page)}`);
        await clickObject(page, "name");
        await page.keyboard.press("Escape");
        assert(same(await selected(page), ["panel"]), `Escape selected ${await selected(page)}`);
      });
    },
  },
  {
    name: "design mode: a drag is drawn at once and sent as one edit at the release; arrows nudge; a handle resizes",
    async run(check) {
      await designing(check, async ({ page, edits, lastEdit }) => {
        const heading = await idOf(page, "heading");
        const before = await box(page, "heading");
        await page.mouse.move(before.x + 10, before.y + 5);
        await page.mouse.down();
        await page.mouse.move(before.x + 30, before.y + 5, { steps: 2 });
        await page.mouse.move(before.x + 47, before.y + 5);
        // Drawn by the page alone: nothing was sent yet.
        const during = await box(page, "heading");
        assert(during.x - before.x === 37, `while dragging the heading stands ${during.x - before.x} px on`);
        assert(!edits().length, "an edit went before the release");
        await page.mouse.up();
        await answered(page, 1, edits);
        assert(same(lastEdit(), [{ do: "set", id: heading, key: "x", value: 705 }]), `the drag sent ${JSON.stringify(lastEdit())}`);
        await waitUntil(page, "the moved heading drawn by the host", () => document.querySelector('[data-name="heading"]').style.left === "47px");

        await page.keyboard.press("ArrowRight");
        await answered(page, 2, edits);
        assert(same(lastEdit(), [{ do: "set", id: heading, key: "x", value: 720 }]), `ArrowRight sent ${JSON.stringify(lastEdit())}`);
        await page.keyboard.press("Shift+ArrowDown");
        await answered(page, 3, edits);
        assert(same(lastEdit(), [{ do: "set", id: heading, key: "y", value: 121 }]), `Shift+ArrowDown sent ${JSON.stringify(lastEdit())}`);

        const swatch = await idOf(page, "swatch");
        await clickObject(page, "swatch");
        const handle = await page.locator(".handle-se").boundingBox();
        await page.mouse.move(handle.x + 3, handle.y + 3);
        await page.mouse.down();
        await page.mouse.move(handle.x + 23, handle.y + 13, { steps: 3 });
        assert(Math.round((await box(page, "swatch")).width) === 160, "the resize is not drawn while dragging");
        await page.mouse.up();
        await answered(page, 4, edits);
        assert(same(lastEdit(), [{ do: "set", id: swatch, key: "w", value: 2400 }, { do: "set", id: swatch, key: "h", value: 950 }]), `the resize sent ${JSON.stringify(lastEdit())}`);

        // G lets go of the grid: a drag then moves by whole pixels' twips as the pointer went.
        await page.keyboard.press("g");
        assert((await page.locator('[data-command="snap"]').getAttribute("aria-pressed")) === "false", "G left snapping on");
        const heading2 = await box(page, "heading");
        await page.mouse.move(heading2.x + 10, heading2.y + 5);
        await page.mouse.down();
        await page.mouse.move(heading2.x + 13, heading2.y + 6, { steps: 2 });
        await page.mouse.up();
        await answered(page, 5, edits);
        assert(same(lastEdit(), [{ do: "set", id: heading, key: "x", value: 765 }, { do: "set", id: heading, key: "y", value: 136 }]), `the unsnapped drag sent ${JSON.stringify(lastEdit())}`);
        await page.keyboard.press("g");

        // Dropped inside the panel box, the swatch goes into it, in one step with its move.
        const panel = await idOf(page, "panel");
        const into = await box(page, "panel");
        const s = await box(page, "swatch");
        await page.mouse.move(s.x + 5, s.y + 5);
        await page.mouse.down();
        await page.mouse.move(into.x + 40, into.y + 60, { steps: 4 });
        await page.mouse.up();
        await answered(page, 6, edits);
        const drop = lastEdit();
        assert(drop.length === 3 && same(drop[2], { do: "reparent", id: swatch, parent: panel, index: 7 }) && drop[0].key === "x" && drop[1].key === "y", `the drop sent ${JSON.stringify(drop)}`);
      });
    },
  },
  {
    name: "design mode: aligning, distributing and sizing three fields are one edit each; the Tab order is set by clicks",
    async run(check) {
      await designing(check, async ({ page, edits, lastEdit }) => {
        for (const [i, n] of ["name", "greeting", "answer"].entries()) await clickObject(page, n, { shift: i > 0 });
        const [name, greeting, answer] = await Promise.all(["name", "greeting", "answer"].map((n) => idOf(page, n)));
        await page.click('[data-command="alignLeft"]');
        await answered(page, 1, edits);
        assert(same(lastEdit(), [{ do: "set", id: name, key: "x", value: 150 }]), `align left sent ${JSON.stringify(lastEdit())}`);
        await page.click('[data-command="sameWidth"]');
        await answered(page, 2, edits);
        assert(same(lastEdit(), [{ do: "set", id: greeting, key: "w", value: 2100 }, { do: "set", id: answer, key: "w", value: 2100 }]), `same width sent ${JSON.stringify(lastEdit())}`);
        await page.click('[data-command="distributeY"]');
        await answered(page, 3, edits);
        // name 120..420, answer 2100..2355: the gaps round the greeting (255 high) are equal.
        assert(same(lastEdit(), [{ do: "set", id: greeting, key: "y", value: 1133 }]), `distribute sent ${JSON.stringify(lastEdit())}`);

        await page.click('[data-command="tabOrder"]');
        assert((await page.locator(".design-tab").count()) > 0, "the Tab order shows no numbers");
        await clickObject(page, "Show");
        await clickObject(page, "Ask");
        assert((await page.locator(".design-tab.set").count()) === 2, "the clicked stops are not marked");
        await page.click('[data-command="tabOrder"]');
        await answered(page, 4, edits);
        const order = lastEdit();
        const [show, ask] = await Promise.all(["Show", "Ask"].map((n) => idOf(page, n)));
        assert(order.length === 1 && order[0].do === "tabOrder" && same(order[0].ids.slice(0, 2), [show, ask]), `the Tab order sent ${JSON.stringify(order)}`);

        // The greeting now lies under the check box: the tree reaches it.
        for (const [i, n] of ["name", "greeting", "answer"].entries()) {
          const row = page.locator(".design-tree-row", { has: page.locator(".design-tree-name", { hasText: new RegExp(`^${n}$`) }) });
          await row.click({ modifiers: i ? ["Shift"] : [] });
        }
        await page.click('[data-command="front"]');
        await answered(page, 5, edits);
        assert(same(lastEdit(), [{ do: "restack", id: name, index: 6 }, { do: "restack", id: greeting, index: 6 }, { do: "restack", id: answer, index: 6 }]), `front sent ${JSON.stringify(lastEdit())}`);
        await page.keyboard.press("Control+g");
        await answered(page, 6, edits);
        assert(same(lastEdit(), [{ do: "group", ids: [name, greeting, answer] }]), `Ctrl+G sent ${JSON.stringify(lastEdit())}`);
      });
    },
  },
  {
    name: "design mode: the palette places objects and class instances, the inspector sets properties, the tree re-parents",
    async run(check) {
      await designing(check, async ({ page, edits, lastEdit, standIn }) => {
        const row = async (name) => page.locator(".design-tree-row", { has: page.locator(".design-tree-name", { hasText: new RegExp(`^${name}$`) }) }).boundingBox();
        await page.locator("ul.design-tree").scrollIntoViewIfNeeded();
        const [swatch, panel] = await Promise.all(["swatch", "panel"].map((n) => idOf(page, n)));
        const from = await row("swatch");
        const to = await row("panel");
        await page.mouse.move(from.x + 20, from.y + from.height / 2);
        await page.mouse.down();
        await page.mouse.move(to.x + 20, to.y + to.height / 2, { steps: 5 });
        await page.mouse.up();
        await answered(page, 1, edits);
        assert(same(lastEdit(), [{ do: "reparent", id: swatch, parent: panel, index: 7 }]), `the tree sent ${JSON.stringify(lastEdit())}`);
        const pageId = await page.evaluate(() => document.querySelector(".client > .obj").dataset.id);
        await page.click('[data-palette="button"]');
        const form = await page.locator(".design-layer").boundingBox();
        await page.mouse.click(form.x + 100, form.y + 230);
        await answered(page, 2, edits);
        const add = lastEdit()[0];
        assert(add.do === "add" && add.parent === pageId && add.object.type === "button" && add.object.x === 1500 && add.object.y === 3450, `placing sent ${JSON.stringify(lastEdit())}`);
        // The new object is selected once the host drew it.
        await waitUntil(page, "the placed button selected", () => document.querySelector(".design-inspector-heading")?.textContent.startsWith("button"));

        await page.click('[data-palette="class:BConfirm"]');
        await page.mouse.click(form.x + 200, form.y + 230);
        await answered(page, 3, edits);
        assert(same(lastEdit(), [{ do: "add", parent: pageId, class: "BConfirm", x: 3000, y: 3450 }]), `placing a class sent ${JSON.stringify(lastEdit())}`);

        await clickObject(page, "Ask");
        const ask = await idOf(page, "Ask");
        await page.fill('[data-property="text"] input', "Ask me");
        await page.keyboard.press("Enter");
        await answered(page, 4, edits);
        assert(same(lastEdit(), [{ do: "set", id: ask, key: "text", value: "Ask me" }]), `the inspector sent ${JSON.stringify(lastEdit())}`);
        await page.selectOption('[data-property="color"] select', "yellow");
        await answered(page, 5, edits);
        assert(same(lastEdit(), [{ do: "set", id: ask, key: "color", value: "yellow" }]), `the colour menu sent ${JSON.stringify(lastEdit())}`);
        // Typing in the inspector never reaches the form.
        assert(!standIn.received.some((m) => m.kind === "type" || m.kind === "key"), "the inspector's keys reached the host");

      });
    },
  },
  {
    name: "design mode: keys copy, paste, delete, undo and redo; leaving with unsaved changes asks first",
    async run(check) {
      await designing(check, async ({ page, edits, lastEdit, standIn }) => {
        const ops = () => standIn.received.filter((m) => m.kind === "design").map((m) => m.op);
        await clickObject(page, "swatch");
        await page.keyboard.press("Control+c");
        await page.keyboard.press("Control+v");
        await answered(page, 1, edits);
        const paste = lastEdit()[0];
        assert(paste.do === "add" && paste.object.name === "swatch" && paste.object.x === 3900 && paste.object.y === 2650, `paste sent ${JSON.stringify(lastEdit())}`);
        await waitUntil(page, "the marker of unsaved changes", () => !document.querySelector(".design-unsaved").hidden);
        await page.keyboard.press("Delete");
        await answered(page, 2, edits);
        assert(lastEdit()[0].do === "delete", `Delete sent ${JSON.stringify(lastEdit())}`);
        await page.locator(".design-layer").focus();
        await page.keyboard.press("Control+z");
        await page.keyboard.press("Control+y");
        await page.keyboard.press("Control+Shift+Z");
        await waitUntil(page, "three steps", () => true);
        for (let i = 0; i < 50 && ops().length < 6; i++) await page.waitForTimeout(20);
        assert(same(ops().slice(-3), ["undo", "redo", "redo"]), `the keys sent ${ops().slice(-3)}`);

        await page.click(".design-box");
        await page.locator('[data-dialog="design"]').waitFor();
        await page.click('[data-dialog="design"] [data-caption="Cancel"]');
        assert(!ops().includes("leave"), "Cancel left design mode");
        await page.click(".design-box");
        await page.click('[data-dialog="design"] [data-caption="Save"]');
        await page.locator(".design-layer").waitFor({ state: "detached" });
        const leave = standIn.received.filter((m) => m.op === "leave").at(-1);
        assert(leave?.save === true, `leaving sent ${JSON.stringify(leave)}`);
        assert(await page.locator(".design-panel").isHidden(), "the panel stays after leaving");
      });
    },
  },
  {
    name: "design mode: findings show as badges with their message and in a list that selects; a second designer only looks",
    async run(check) {
      const findings = [{ name: "Ask", message: "Ask has no method for its press" }];
      await designing(
        check,
        async ({ page }) => {
          const badge = page.locator(".design-badge");
          assert((await badge.getAttribute("title")) === findings[0].message, `the badge says ${await badge.getAttribute("title")}`);
          const b = await badge.boundingBox();
          const ask = await box(page, "Ask");
          assert(Math.abs(b.x + b.width / 2 - (ask.x + ask.width)) <= 1 && Math.abs(b.y + b.height / 2 - ask.y) <= 1, "the badge is not on the object's corner");
          await page.locator(".design-finding", { hasText: findings[0].message }).click();
          assert(same(await selected(page), ["Ask"]), `the finding selected ${await selected(page)}`);
        },
        { findings },
      );
      await designing(
        check,
        async ({ page, edits }) => {
          await clickObject(page, "swatch");
          assert(same(await selected(page), ["swatch"]), "a looking designer cannot select");
          assert(!(await page.locator(".design-handle").count()), "handles shown to a looking designer");
          const b = await box(page, "swatch");
          await page.mouse.move(b.x + 5, b.y + 5);
          await page.mouse.down();
          await page.mouse.move(b.x + 40, b.y + 40, { steps: 3 });
          await page.mouse.up();
          await page.keyboard.press("ArrowRight");
          await page.keyboard.press("Delete");
          await page.waitForTimeout(200);
          assert(!edits().length, `a looking designer sent ${JSON.stringify(edits())}`);
          assert((await page.locator(".design-trouble").textContent()).includes("ann is designing this form"), "the holder is not named");
          assert(await page.locator('[data-property="name"] input').isDisabled(), "the inspector takes changes from a looking designer");
        },
        { holder: "ann" },
      );
    },
  },
];
