// A person at a list longer than its rows: the wheel scrolls the list tool, never the page,
// and an item below the first page is picked with the pointer. The list tool comes up
// inside the workspace however near its edge it is asked for, and stays inside it.
import { assert, expectText, openDesktop, waitUntil } from "./desktop.mjs";

const TOOL = '[data-title="Select an item"]';
const items = Array.from({ length: 40 }, (_, i) => `Own ${String(i + 1).padStart(2, "0")}`);

// A drop-down of the class library whose own list the list tool offers.
const longList = {
  title: "Long list",
  classForm: ":Quen:Corvane",
  window: { x: 0, y: 0 },
  page: {
    w: 6000,
    h: 2000,
    children: [
      { type: "button", name: "_DL_own", x: 100, y: 100, w: 900, h: 300, text: "v" },
      {
        type: "field", name: "ListField", display: "dropdown", x: 100, y: 600, w: 2600, h: 300,
        children: [{ type: "list", name: "List", visible: false, items }],
      },
    ],
  },
};

// The same drop-down near the bottom right corner of a workspace of 1000 x 458 pixels.
const nearTheCorner = {
  ...longList,
  title: "Corner",
  page: {
    w: 14800,
    h: 6400,
    children: [{ ...longList.page.children[0], x: 13700, y: 5900 }, longList.page.children[1]],
  },
};

async function inside(page, what) {
  const tool = await page.locator(TOOL).boundingBox();
  const room = await page.locator("[data-desktop]").boundingBox();
  const fits = tool.x >= room.x && tool.y >= room.y && tool.x + tool.width <= room.x + room.width && tool.y + tool.height <= room.y + room.height;
  assert(fits, `${what} the list tool lies at ${JSON.stringify(tool)}, the workspace at ${JSON.stringify(room)}`);
}

const drawnItems = () => [...document.querySelectorAll('[data-title="Select an item"] .list-item')].map((e) => e.textContent);

export default [
  {
    name: "the wheel scrolls the list tool and an item below its first page is picked",
    module: "LongList",
    designs: { LongList: longList },
    async run(check) {
      const { page, sent } = await openDesktop(check, { title: "Long list" });
      const button = await page.locator('[data-name^="_DL_own"]').boundingBox();
      await page.mouse.click(button.x + button.width / 2, button.y + button.height / 2);
      await waitUntil(page, "the list tool shown with its first page", () => {
        const rows = [...document.querySelectorAll('[data-title="Select an item"] .list-item')];
        return rows.length === 17 && rows[0].textContent === "Own 01";
      });
      const list = await page.locator(`${TOOL} [data-name="List"]`).boundingBox();
      await page.mouse.move(list.x + list.width / 2, list.y + list.height / 2);
      // A row is 15 pixels: 150 pixels of wheel are ten rows.
      await page.mouse.wheel(0, 150);
      await waitUntil(page, "the list scrolled ten rows", (want) => {
        const rows = [...document.querySelectorAll('[data-title="Select an item"] .list-item')];
        return rows.length === 17 && rows[0].textContent === want;
      }, "Own 11");
      assert(sent.some((m) => m.kind === "wheel" && m.rows > 0), `the page sent no wheel: ${JSON.stringify(sent)}`);
      assert(await page.evaluate(() => window.scrollY === 0 && document.scrollingElement.scrollTop === 0), "the page itself scrolled");
      const shown = await page.evaluate(drawnItems);
      assert(shown.at(-1) === "Own 27" && !shown.includes("Own 10"), `the tool draws ${shown}`);
      await page.locator(`${TOOL} .list-item`, { hasText: "Own 25" }).click();
      await waitUntil(page, "the list tool hidden", () => !document.querySelector('[data-title="Select an item"]'));
      await expectText(page, '[data-name="ListField"] .value', "Own 25");
    },
  },
  {
    name: "the list tool asked for near the bottom right corner comes up inside the workspace and stays inside",
    module: "Corner",
    designs: { Corner: nearTheCorner },
    async run(check) {
      const { page } = await openDesktop(check, { title: "Corner", size: { width: 1000, height: 480 } });
      const button = await page.locator('[data-name^="_DL_own"]').boundingBox();
      await page.mouse.click(button.x + button.width / 2, button.y + button.height / 2);
      await page.locator(TOOL).waitFor();
      await inside(page, "shown at the corner,");
      await page.setViewportSize({ width: 800, height: 400 });
      await waitUntil(page, "the list tool pulled in", () => {
        const t = document.querySelector('[data-title="Select an item"]').getBoundingClientRect();
        const r = document.querySelector("[data-desktop]").getBoundingClientRect();
        return t.right <= r.right && t.bottom <= r.bottom;
      });
      await inside(page, "after the window shrank");
    },
  },
];
