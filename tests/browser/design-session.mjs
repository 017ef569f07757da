// A form drawn from nothing in design mode, by mouse and keyboard only, against quen serve
// --design: a box, three fields, a button and a class instance placed from the palette, the
// fields aligned and distributed, nudged by the arrows and resized by a handle, three steps
// undone and two redone, a field bound to a real column from the inspector, and the design
// saved, with the checker's findings following the edits on the way; then the saved file is
// canonical, quen check passes on it and a scenario script sees the instance answer through
// its class.
import { spawnSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { assert, openDesktop, waitUntil } from "./desktop.mjs";
import { buildDir } from "./serve.mjs";

const BLANK = { title: "Blank", classForm: ":Quen:Corvane", window: { x: 300, y: 300 }, page: { w: 7500, h: 5000 } };
// The class placed: a button whose press asks through the message service.
const CLASS = "Bsetvar";

// A laid-out form: two fields, a drop-down with its list and a box.
const LAID = {
  title: "Laid",
  window: { x: 300, y: 300 },
  page: {
    w: 7500,
    h: 5000,
    children: [
      { type: "field", name: "First", x: 300, y: 300, w: 1800, h: 300, frame: "inside3d" },
      { type: "field", name: "Second", x: 300, y: 900, w: 1800, h: 300, frame: "inside3d" },
      { type: "field", name: "Choose", x: 300, y: 1500, w: 1800, h: 300, frame: "inside3d", display: "dropdown",
        children: [{ type: "list", name: "List", x: 0, y: 0, w: 1800, h: 900, items: ["one", "two"] }] },
      { type: "box", name: "Frame", x: 4500, y: 300, w: 1500, h: 1500, frame: "inside3d" },
    ],
  },
};

const fields = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('[data-title="Blank"] .client [data-kind="field"]')].map((e) => {
      const r = e.getBoundingClientRect();
      return { id: e.dataset.id, name: e.dataset.name, x: r.x, y: r.y, w: r.width, h: r.height };
    }),
  );
const count = (page) => page.locator('[data-title="Blank"] .client .obj').count();

export default [
  {
    name: "a form drawn in design mode by mouse and keyboard saves a design that quen check passes and a script runs",
    module: "Blank",
    designs: { Blank: BLANK },
    serveArgs: ["--design"],
    async run(check) {
      const { page } = await openDesktop(check, { title: "Blank", size: { width: 1400, height: 900 } });
      await page.locator('[data-title="Blank"] .design-box').click();
      await page.locator(".design-layer").waitFor();
      const layer = await page.locator(".design-layer").boundingBox();

      // Each placing is a press on the palette and one on the form; the new object is selected.
      const place = async (item, x, y) => {
        const before = await count(page);
        await page.locator(`[data-palette="${item}"]`).click();
        await page.mouse.click(layer.x + x, layer.y + y);
        await waitUntil(page, `the ${item} placed`, (n) => document.querySelectorAll('[data-title="Blank"] .client .obj').length > n, before);
      };
      await place("box", 20, 20);
      // Clear of the box and its handles, at places that need aligning.
      await place("field", 260, 30);
      await place("field", 276, 80);
      await place("field", 268, 170);
      await place("button", 260, 240);
      await place(`class:${CLASS}`, 20, 240);
      // Named by its class and numbered, as the kinds are.
      await page.locator(`[data-title="Blank"] .client [data-name="_${CLASS}_${CLASS}1"]`).waitFor();

      // The three fields: aligned left, then spread down with equal gaps.
      const placed = await fields(page);
      assert(placed.length === 3, `${placed.length} fields placed`);
      for (const [i, f] of placed.entries()) {
        if (i) await page.keyboard.down("Shift");
        await page.mouse.click(f.x + 4, f.y + 4);
        if (i) await page.keyboard.up("Shift");
      }
      await page.locator('[data-command="alignLeft"]').click();
      await waitUntil(page, "the fields aligned left", () => {
        const xs = [...document.querySelectorAll('[data-title="Blank"] .client [data-kind="field"]')].map((e) => e.getBoundingClientRect().x);
        return xs.every((x) => x === xs[0]);
      });
      await page.locator('[data-command="distributeY"]').click();
      await waitUntil(page, "the fields spread with equal gaps", () => {
        const rs = [...document.querySelectorAll('[data-title="Blank"] .client [data-kind="field"]')].map((e) => e.getBoundingClientRect()).sort((a, b) => a.y - b.y);
        return Math.abs(rs[1].y - rs[0].bottom - (rs[2].y - rs[1].bottom)) <= 1 && rs[1].y !== 0;
      });
      const arranged = await fields(page);

      // One field alone: nudged right and down a grid step each, then widened by a handle.
      await page.mouse.click(arranged[0].x + 4, arranged[0].y + 4);
      await page.keyboard.press("ArrowRight");
      await waitUntil(page, "the nudge right", ([id, x]) => document.querySelector(`[data-id="${id}"]`).getBoundingClientRect().x === x + 1, [arranged[0].id, arranged[0].x]);
      await page.keyboard.press("ArrowDown");
      await waitUntil(page, "the nudge down", ([id, y]) => document.querySelector(`[data-id="${id}"]`).getBoundingClientRect().y === y + 1, [arranged[0].id, arranged[0].y]);
      const nudged = (await fields(page)).find((f) => f.id === arranged[0].id);
      const handle = await page.locator(".design-selected .handle-e").boundingBox();
      await page.mouse.move(handle.x + 3, handle.y + 3);
      await page.mouse.down();
      await page.mouse.move(handle.x + 33, handle.y + 3, { steps: 4 });
      await page.mouse.up();
      await waitUntil(page, "the field widened", ([id, w]) => document.querySelector(`[data-id="${id}"]`).getBoundingClientRect().width === w + 30, [nudged.id, nudged.w]);

      // Three steps undone (the resize and both nudges), two redone (the nudges).
      for (let i = 0; i < 3; i++) await page.keyboard.press("Control+z");
      await waitUntil(page, "three steps undone", ([id, x, w]) => {
        const r = document.querySelector(`[data-id="${id}"]`).getBoundingClientRect();
        return r.x === x && r.width === w;
      }, [arranged[0].id, arranged[0].x, arranged[0].w]);
      await page.keyboard.press("Control+y");
      await page.keyboard.press("Control+Shift+Z");
      await waitUntil(page, "two steps redone", ([id, x, y, w]) => {
        const r = document.querySelector(`[data-id="${id}"]`).getBoundingClientRect();
        return r.x === x && r.y === y && r.width === w;
      }, [nudged.id, nudged.x, nudged.y, nudged.w]);

      // The field bound to a column of the example's table, chosen in the inspector.
      await page.locator('[data-property="table"] select').waitFor();
      const tables = await page.locator('[data-property="table"] option').allTextContents();
      const table = tables.find((t) => /tabtext/i.test(t));
      assert(table, `the inspector offers no table TabText among ${tables}`);
      await page.locator('[data-property="table"] select').selectOption(table);
      await waitUntil(page, "the columns of the table", () => !document.querySelector('[data-property="field"] select').disabled);
      const columns = (await page.locator('[data-property="field"] option').allTextContents()).filter((c) => c !== "(default)");
      await page.locator('[data-property="field"] select').selectOption(columns[0]);
      await waitUntil(page, "the column set", (c) => document.querySelector('[data-property="field"] select').value === c, columns[0]);

      // The checker's findings follow the edits: an instance of no class gets a badge saying
      // so, and the list names it; undone, it is gone. (The class's button has only a note:
      // it has no pressed pictures beside it.)
      const errorsFound = () => page.locator(".design-section-findings h3").textContent();
      assert(/, 0 errors\)$/.test(await errorsFound()), `the checker finds ${await errorsFound()}`);
      const instanceBox = await page.locator(`[data-title="Blank"] .client [data-name^="_${CLASS}_"]`).first().boundingBox();
      await page.mouse.click(instanceBox.x + 4, instanceBox.y + 4);
      const name = page.locator('[data-property="name"] input');
      // A rename keeps the instance's class: its own name is typed after the prefix.
      const prefix = await page.locator('[data-property="name"] .design-instance-prefix').textContent();
      assert(prefix === `_${CLASS}_` && (await name.inputValue()) === `${CLASS}1`, `the name shows as ${prefix} ${await name.inputValue()}`);
      await name.fill("Ask");
      await name.press("Enter");
      await page.locator(`[data-title="Blank"] .client [data-name="_${CLASS}_Ask"]`).waitFor();
      await name.fill("_Nope_Go");
      await name.press("Enter");
      const badge = page.locator(".design-badge:not(.note)");
      await badge.waitFor();
      assert((await badge.getAttribute("title")).includes('the class "Nope" is not a class object of the class form'), `the badge says ${await badge.getAttribute("title")}`);
      assert(await page.locator(".design-finding", { hasText: "_Nope_Go" }).isVisible(), "the list does not name the instance");
      await page.locator('[data-command="undo"]').click();
      await badge.waitFor({ state: "detached" });
      assert(/, 0 errors\)$/.test(await errorsFound()), `after the undo the checker finds ${await errorsFound()}`);

      assert(await page.locator(".design-unsaved").isVisible(), "no unsaved marker before the save");
      await page.locator('[data-command="save"]').click();
      await page.locator(".design-unsaved").waitFor({ state: "hidden" });
      await waitUntil(page, "the save told", () => document.querySelector(".design-told")?.textContent === "Saved.");
      mkdirSync(new URL("./artifacts/", import.meta.url), { recursive: true });
      await page.screenshot({ path: new URL("./artifacts/design-session.png", import.meta.url).pathname });

      const quen = join(buildDir(), "quen");
      const alias = ["--alias", `Quen=${check.server.quenDir}`];
      const saved = JSON.parse(readFileSync(join(check.server.quenDir, "Blank.json"), "utf8"));
      const all = [];
      const walk = (o) => (all.push(o), (o.children ?? []).forEach(walk));
      walk(saved.page);
      const bound = all.find((o) => o.type === "field" && o.field === columns[0]);
      assert(bound && /tabtext/i.test(bound.table), `the saved design binds no field to ${columns[0]}`);
      const instance = all.find((o) => (o.name ?? "").startsWith(`_${CLASS}_`));
      assert(instance, `the saved design holds no _${CLASS}_ instance`);

      const formatted = spawnSync(quen, ["fmt", "--check", join(check.server.quenDir, "Blank.json")], { encoding: "utf8" });
      assert(formatted.status === 0, `the saved design is not in canonical text: ${formatted.stdout}${formatted.stderr}`);
      const checked = spawnSync(quen, ["check", ...alias, "Blank"], { encoding: "utf8" });
      assert(checked.status === 0, `quen check found: ${checked.stdout}${checked.stderr}`);

      const script = join(check.server.quenDir, "blank.quen");
      writeFileSync(script, `open Blank\npress ${instance.name}*\nexpect dialog question "Set the Var" "set it"\nanswer No\nexpect dialog stop "fred is" ""\nanswer OK\n`);
      const ran = spawnSync(quen, ["run", ...alias, script], { encoding: "utf8" });
      assert(ran.status === 0, `the script failed: ${ran.stdout}${ran.stderr}`);
    },
  },

  {
    name: "against quen serve --design a drag on empty space draws a band, Ctrl+A takes the page's objects, the page has its properties and a drop-down is one Tab stop",
    module: "Laid",
    designs: { Laid: LAID },
    serveArgs: ["--design"],
    async run(check) {
      const { page } = await openDesktop(check, { title: "Laid", size: { width: 1400, height: 900 } });
      await page.locator('[data-title="Laid"] .design-box').click();
      await page.locator(".design-layer").waitFor();
      const layer = await page.locator(".design-layer").boundingBox();
      const heading = () => page.locator(".design-inspector-heading").textContent();
      const pageBox = await page.locator('[data-title="Laid"] .client [data-kind="page"]').boundingBox();

      // The band from empty space over the fields selects them and moves nothing.
      const selectedNames = () => page.locator('.design-tree-row[aria-selected="true"] .design-tree-name').allTextContents();
      await page.mouse.move(layer.x + 250, layer.y + 300);
      await page.mouse.down();
      await page.mouse.move(layer.x + 5, layer.y + 5, { steps: 6 });
      assert(await page.locator(".design-band").isVisible(), "no band is drawn while dragging on empty space");
      await page.mouse.up();
      await waitUntil(page, "the band's objects selected", () => document.querySelectorAll('.design-tree-row[aria-selected="true"]').length >= 3);
      const banded = await selectedNames();
      assert(["First", "Second", "Choose"].every((n) => banded.includes(n)) && !banded.includes("Page") && !banded.includes("Frame"), `the band selected ${banded}`);
      const still = await page.locator('[data-title="Laid"] .client [data-kind="page"]').boundingBox();
      assert(still.x === pageBox.x && still.y === pageBox.y, `the band moved the page from ${JSON.stringify(pageBox)} to ${JSON.stringify(still)}`);
      assert(!(await page.locator(".design-unsaved").isVisible()), "the band changed the design");

      await page.keyboard.press("Control+a");
      await waitUntil(page, "Ctrl+A taking the page's objects", () => document.querySelector(".design-inspector-heading")?.textContent === "4 objects");

      // The page itself, picked in the object tree, shows its own properties.
      await page.locator('.design-tree-row:has(.design-tree-kind:text-is("page"))').click();
      await waitUntil(page, "the page's properties", () => document.querySelector('[data-property="w"] input')?.value === "7500");
      assert((await heading()) === "page Page", `the inspector heads ${await heading()}`);

      // In the Tab order a drop-down is one stop: its list shows no number of its own, and a
      // click on it sets the drop-down's place.
      await page.locator('[data-command="tabOrder"]').click();
      const numbered = await page.locator("[data-tab]").evaluateAll((els) => els.map((e) => e.dataset.tab));
      const ids = await page.evaluate(() => Object.fromEntries([...document.querySelectorAll('[data-title="Laid"] .client .obj')].map((e) => [e.dataset.name, e.dataset.id])));
      assert(!numbered.includes(ids.List), "the drop-down's list has a Tab number");
      assert(numbered.length === 3, `${numbered.length} Tab numbers, not the drop-down's and the two fields'`);
      const choose = await page.locator('[data-title="Laid"] .client [data-name="Choose"]').boundingBox();
      await page.mouse.click(choose.x + 8, choose.y + 8);
      await page.locator('[data-command="tabOrder"]').click();
      await page.locator(".design-unsaved").waitFor();
      await page.locator('[data-command="save"]').click();
      await page.locator(".design-unsaved").waitFor({ state: "hidden" });
      const saved = JSON.parse(readFileSync(join(check.server.quenDir, "Laid.json"), "utf8"));
      assert(JSON.stringify(saved.page.tabOrder) === JSON.stringify(["Choose", "First", "Second"]), `the page's Tab order is ${JSON.stringify(saved.page.tabOrder)}`);
      const dropDown = saved.page.children.find((c) => c.name === "Choose");
      assert(!("tabOrder" in dropDown), `the drop-down has a Tab order of its own: ${JSON.stringify(dropDown)}`);

      // The inspector's swatch shows each colour as the form draws the field: its kind's
      // default, a name, numbers; "transparent" as a chequer.
      const first = await page.locator('[data-title="Laid"] .client [data-name="First"]').boundingBox();
      await page.mouse.click(first.x + 8, first.y + 8);
      await waitUntil(page, "First inspected", () => document.querySelector(".design-inspector-heading")?.textContent === "field First");
      const swatchAgrees = () =>
        waitUntil(page, "the swatch showing the colour the field is drawn in", () => {
          const drawn = getComputedStyle(document.querySelector('[data-title="Laid"] .client [data-name="First"]')).backgroundColor;
          const hex = `#${drawn.match(/\d+/g).slice(0, 3).map((c) => Number(c).toString(16).padStart(2, "0")).join("")}`;
          return document.querySelector('[data-property="color"] input[type="color"]')?.value === hex;
        });
      await swatchAgrees();
      for (const name of ["yellow", "darkgray", "cyan", "red"]) {
        await page.selectOption('[data-property="color"] select', name);
        await waitUntil(page, `${name} chosen`, (n) => document.querySelector('[data-property="color"] select')?.value === n, name);
        await swatchAgrees();
      }
      await page.selectOption('[data-property="color"] select', "transparent");
      await page.locator(".design-colour.transparent").waitFor();
      mkdirSync(new URL("./artifacts/", import.meta.url), { recursive: true });
      await page.locator(".design-section-inspector").screenshot({ path: new URL("./artifacts/design-colour.png", import.meta.url).pathname });
    },
  },
  {
    name: "against quen serve --design the Tab numbers follow the running form's Tab across its boxes, its picture buttons among them",
    module: "Classes",
    serveArgs: ["--design"],
    async run(check) {
      const { page } = await openDesktop(check, { title: "Classes", size: { width: 1400, height: 900 } });
      // The running form's Tab from nowhere round to the first stop again; instances' names
      // carry the running form's tag.
      const focused = () => page.evaluate(() => document.querySelector('[data-title="Classes"] .obj.focused')?.dataset.name.split("\u00ac")[0] ?? null);
      const running = [];
      for (let i = 0; i < 30; i++) {
        const before = await focused();
        await page.keyboard.press("Tab");
        await waitUntil(page, "the focus moved by Tab", (b) => (document.querySelector('[data-title="Classes"] .obj.focused')?.dataset.name.split("\u00ac")[0] ?? null) !== b, before);
        const now = await focused();
        if (now === running[0]) break;
        running.push(now);
      }
      assert(running.some((n) => n.startsWith("_BLatch_")) && running.length > 2, `Tab visits ${running}`);

      await page.locator('[data-title="Classes"] .design-box').click();
      await page.locator(".design-layer").waitFor();
      await page.locator('[data-command="tabOrder"]').click();
      const numbered = await page.evaluate(() =>
        [...document.querySelectorAll("[data-tab]")]
          .map((e) => [Number(e.textContent), document.querySelector(`[data-title="Classes"] .client [data-id="${e.dataset.tab}"]`)?.dataset.name])
          .sort((a, b) => a[0] - b[0]),
      );
      assert(
        JSON.stringify(numbered.map(([n]) => n)) === JSON.stringify(numbered.map((_, i) => i + 1)),
        `the Tab numbers are ${numbered.map(([n]) => n)}, not 1 to ${numbered.length} across the form`,
      );
      assert(JSON.stringify(numbered.map(([, name]) => name)) === JSON.stringify(running), `design mode numbers ${numbered.map(([, n]) => n)}; the running form's Tab visits ${running}`);
      mkdirSync(new URL("./artifacts/", import.meta.url), { recursive: true });
      await page.screenshot({ path: new URL("./artifacts/design-tab-order.png", import.meta.url).pathname });
    },
  },
];
