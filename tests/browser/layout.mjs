// Objects stand where the design file puts them: element boxes are design twips ÷ 15.
import { readFileSync } from "node:fs";
import { TWIPS_PER_PIXEL, assert, box, currentSnapshot, openDesktop, waitUntil } from "./desktop.mjs";

const TITLE_BAR_TWIPS = 330;
const design = JSON.parse(readFileSync(new URL("../../data/designs/Example.json", import.meta.url), "utf8"));

// Named objects of the design with their rectangles in screen twips.
function placedObjects() {
  const out = [];
  const walk = (children, ox, oy) => {
    for (const o of children ?? []) {
      const x = ox + (o.x ?? 0);
      const y = oy + (o.y ?? 0);
      if (o.name) out.push({ name: o.name, type: o.type, x, y, w: o.w, h: o.h });
      walk(o.children, x, y);
    }
  };
  const w = design.window;
  walk(design.page.children, w.x, w.y + (w.titleBar ? TITLE_BAR_TWIPS : 0));
  return out;
}

// Layout rounds to 1/64 pixel.
const near = (a, b) => Math.abs(a - b) < 0.05;

// Boxes in boxes, and a text reaching out past the right edge of its box.
const nested = {
  title: "Nested",
  window: { x: 0, y: 0 },
  page: {
    w: 6000,
    h: 3000,
    children: [
      {
        type: "box", name: "outer", x: 300, y: 300, w: 3000, h: 1500, frame: "single",
        children: [
          { type: "box", name: "middle", x: 300, y: 300, w: 1500, h: 900, children: [{ type: "field", name: "deep", x: 150, y: 150, w: 900, h: 300 }] },
          { type: "text", name: "spill", x: 2400, y: 600, w: 1500, h: 300, text: "spills over" },
        ],
      },
      { type: "field", name: "apart", x: 4000, y: 300, w: 1200, h: 300 },
    ],
  },
};

export default [
  {
    name: "the window and every named object stand at their design places",
    async run(check) {
      const { page } = await openDesktop(check);
      const win = await page.locator('[data-form][data-title="Example"]').boundingBox();
      const w = design.window;
      const frame = { x: w.x, y: w.y, w: design.page.w, h: design.page.h + TITLE_BAR_TWIPS };
      for (const k of ["x", "y"]) assert(near(win[k], frame[k] / TWIPS_PER_PIXEL), `window ${k} ${win[k]}`);
      assert(near(win.width, frame.w / TWIPS_PER_PIXEL), `window width ${win.width}`);
      assert(near(win.height, frame.h / TWIPS_PER_PIXEL), `window height ${win.height}`);
      const title = await page.locator('[data-form][data-title="Example"] .title-bar').boundingBox();
      assert(near(title.height, TITLE_BAR_TWIPS / TWIPS_PER_PIXEL), `title bar height ${title.height}`);

      const wrong = [];
      for (const o of placedObjects()) {
        const el = page.locator(`[data-name="${o.name}"]`);
        const b = await el.boundingBox();
        if (!b) {
          wrong.push(`${o.name}: not drawn`);
          continue;
        }
        const want = { x: o.x / 15, y: o.y / 15, width: o.w / 15, height: o.h / 15 };
        for (const k of Object.keys(want))
          if (!near(b[k], want[k])) wrong.push(`${o.name}.${k} is ${b[k]}px, the design says ${want[k]}px`);
      }
      assert(!wrong.length, wrong.join("; "));
    },
  },
  {
    name: "each object is drawn in its container's element, which clips it as the host's hit test does",
    module: "Nested",
    designs: { Nested: nested },
    async run(check) {
      const { page, context } = await openDesktop(check, { title: "Nested" });
      const snapshot = await currentSnapshot(check.server, context);
      await waitUntil(page, `version ${snapshot.version} drawn`, (v) => document.body.dataset.version === String(v), snapshot.version);
      const holders = await page.evaluate(() =>
        Object.fromEntries([...document.querySelectorAll("[data-id]")].map((el) => [el.dataset.id, el.parentElement.dataset.id ?? el.parentElement.className])));
      const wrong = snapshot.forms[0].objects
        .filter((o) => holders[o.id] !== (o.parent ?? "client"))
        .map((o) => `${o.name || o.kind} in ${holders[o.id]}, its container is ${o.parent}`);
      assert(!wrong.length, wrong.join("; "));

      // The text keeps its own place and size; only the part inside its box shows.
      const spill = await box(page, "spill");
      const outer = await box(page, "outer");
      assert(near(spill.x, 2700 / 15) && near(spill.width, 1500 / 15), `spill at ${spill.x}, ${spill.width} wide`);
      const shownAt = (x, y) => page.evaluate(([x, y]) => document.elementFromPoint(x, y)?.closest("[data-name]")?.dataset.name, [x, y]);
      const y = spill.y + spill.height / 2;
      assert((await shownAt(outer.x + outer.width - 10, y)) === "spill", "the part of spill inside outer is not shown");
      assert((await shownAt(outer.x + outer.width + 10, y)) !== "spill", "the part of spill outside outer is shown");
    },
  },
  {
    name: "the page tells the host the size of the application window",
    async run(check) {
      const { page, sent } = await openDesktop(check, { size: { width: 800, height: 600 } });
      const sizes = () => sent.filter((m) => m.kind === "resize").map((m) => `${m.w}x${m.h}`);
      const status = await page.locator("[data-status]").boundingBox();
      // The forms' area: the viewport above the status line.
      const want = (w, h) => `${w * TWIPS_PER_PIXEL}x${(h - status.height) * TWIPS_PER_PIXEL}`;
      for (let i = 0; i < 50 && !sizes().includes(want(800, 600)); i++) await page.waitForTimeout(20);
      assert(sizes().includes(want(800, 600)), `sent ${sizes()}`);
      await page.setViewportSize({ width: 900, height: 500 });
      for (let i = 0; i < 50 && !sizes().includes(want(900, 500)); i++) await page.waitForTimeout(20);
      assert(sizes().includes(want(900, 500)), `sent ${sizes()} after the window changed`);
    },
  },
  {
    name: "objects are drawn in their kinds and looks",
    async run(check) {
      const { page } = await openDesktop(check);
      const look = await page.evaluate(() => {
        const q = (name) => document.querySelector(`[data-name="${name}"]`);
        const style = (name) => getComputedStyle(q(name));
        // A frame is drawn over what its object holds.
        const frame = (name) => getComputedStyle(q(name), "::after").boxShadow;
        return {
          kinds: Object.fromEntries(["heading", "name", "agree", "Ask", "fruits", "swatch", "panel"].map((n) => [n, q(n).dataset.kind])),
          swatch: style("swatch").backgroundColor,
          swatchFrame: frame("swatch"),
          panelFrame: frame("panel"),
          heading: { family: style("heading").fontFamily, size: style("heading").fontSize, weight: style("heading").fontWeight },
          heading_text: q("heading").textContent,
          items: [...q("fruits").querySelectorAll(".list-item")].map((e) => [e.textContent, e.classList.contains("selected")]),
          askLabel: q("Ask").textContent,
          tick: Boolean(q("agree").querySelector(".tick-box")),
          ticked: Boolean(q("agree").querySelector(".tick")),
          line: document.querySelector('[data-kind="line"] line')?.getAttribute("stroke"),
        };
      });
      const want = {
        kinds: { heading: "text", name: "field", agree: "field", Ask: "button", fruits: "list", swatch: "box", panel: "box" },
        swatch: "rgb(0, 255, 255)",
        swatchFrame: "rgb(0, 0, 0) 0px 0px 0px 1px inset",
        panelFrame:
          "rgb(128, 128, 128) 1px 1px 0px 0px inset, rgb(255, 255, 255) -1px -1px 0px 0px inset, " +
          "rgb(0, 0, 0) 2px 2px 0px 0px inset, rgb(192, 192, 192) -2px -2px 0px 0px inset",
        heading: { family: 'Arial, "Liberation Sans", Helvetica, sans-serif', size: "16px", weight: "700" },
        heading_text: "A form of the Quen run time",
        items: [["Apple", true], ["Banana", false], ["Cherry", false], ["Damson", false]],
        askLabel: "Ask",
        tick: true,
        ticked: false,
        line: "black",
      };
      assert(JSON.stringify(look) === JSON.stringify(want), `drawn ${JSON.stringify(look)}\nwanted ${JSON.stringify(want)}`);
    },
  },
  {
    name: "the pointer is the I-beam over fields that take typing and the arrow elsewhere",
    module: "Pravel",
    async run(check) {
      const { page } = await openDesktop(check, { title: "quenexample", size: { width: 1100, height: 720 } });
      const cursors = () =>
        page.evaluate(() => {
          const at = (selector) => getComputedStyle(document.querySelector(selector)).cursor;
          return {
            field: at('[data-name="Analyte"] [data-name="ListField"]'),
            button: at('[data-name="_Bsetvar_mine¬61"]'),
            frameField: at('[data-name="_LT_¬1"] [data-name="a"]'),
            text: at('[data-name="mainlist2"] [data-name="ListField"]'),
          };
        });
      const before = await cursors();
      const want = { field: "text", button: "default", frameField: "default", text: "default" };
      assert(JSON.stringify(before) === JSON.stringify(want), `the cursors are ${JSON.stringify(before)}`);
      // In edit mode the table frame's fields take typing.
      const cell = await page.locator('[data-name="_LT_¬1"] [data-name="a"]').first().boundingBox();
      await page.mouse.click(cell.x + 5, cell.y + cell.height / 2);
      await page.keyboard.press("F9");
      await waitUntil(page, "the I-beam over the frame's fields", () =>
        getComputedStyle(document.querySelector('[data-name="_LT_¬1"] [data-name="a"]')).cursor === "text");
    },
  },
];
