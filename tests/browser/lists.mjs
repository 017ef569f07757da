// A person at a list longer than its rows: the wheel scrolls the list tool, never the page,
// and an item below the first page is picked with the pointer. The list tool comes up with
// its corner at the pointer however near the workspace's edge it is asked for. A list of
// ten thousand items is scrolled, picked from and walked with the keys, while only its shown
// rows come from the host.
import { assert, box, clickObject, currentSnapshot, dropDownForm, expectText, openDesktop, waitUntil } from "./desktop.mjs";

const TOOL = '[data-title="Select an item"]';
const items = Array.from({ length: 40 }, (_, i) => `Own ${String(i + 1).padStart(2, "0")}`);

// A drop-down of the class library whose own list the list tool offers.
const longList = dropDownForm(items);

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

// A field shown as a list of ten thousand items, ten rows high, with a margin round the list
// where a press gives the field the focus.
const thousands = {
  title: "Thousands",
  window: { x: 0, y: 0 },
  page: {
    w: 6000,
    h: 3000,
    children: [
      {
        type: "field", name: "Pick", display: "list", x: 100, y: 100, w: 3300, h: 2550,
        children: [{ type: "list", name: "Rows", x: 150, y: 150, w: 3000, h: 2250,
                     items: Array.from({ length: 10000 }, (_, i) => `Row ${String(i + 1).padStart(5, "0")}`) }],
      },
    ],
  },
};

// A drop-down of a hundred items, without the class library: its menu shows twenty at once.
const shades = {
  title: "Shades",
  window: { x: 0, y: 0 },
  page: {
    w: 6000,
    h: 2000,
    children: [
      {
        type: "field", name: "Shade", display: "dropdown", x: 100, y: 100, w: 2600, h: 300,
        children: [{ type: "list", name: "List", visible: false,
                     items: Array.from({ length: 100 }, (_, i) => `Shade ${String(i + 1).padStart(3, "0")}`) }],
      },
    ],
  },
};

// The rows the long list draws: their texts, the one drawn current, and what each tells
// assistive technology of its place.
const drawnRows = () =>
  [...document.querySelectorAll('[data-name="Rows"] .list-item')].map((e) => ({
    text: e.textContent,
    selected: e.classList.contains("selected"),
    at: e.getAttribute("aria-posinset"),
    of: e.getAttribute("aria-setsize"),
  }));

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
    name: "a list of ten thousand items scrolls, picks and follows the keys with only its shown rows sent",
    module: "Thousands",
    designs: { Thousands: thousands },
    async run(check) {
      const { page, context } = await openDesktop(check, { title: "Thousands" });
      const firstShown = (want, after = "") => waitUntil(page, `the list showing ${want} first${after}`, (w) => {
        const rows = [...document.querySelectorAll('[data-name="Rows"] .list-item')];
        return rows.length === 10 && rows[0].textContent === w;
      }, want);
      await firstShown("Row 00001");
      const rows = await page.locator('[data-name="Rows"]').boundingBox();
      await page.mouse.move(rows.x + rows.width / 2, rows.y + rows.height / 2);
      await page.mouse.wheel(0, 150);
      await firstShown("Row 00011");
      await page.locator('[data-name="Rows"] .list-item', { hasText: "Row 00015" }).click();
      await expectText(page, '[data-name="Rows"] .list-item.selected', "Row 00015");
      let drawn = await page.evaluate(drawnRows);
      assert(drawn[4].at === "15" && drawn.every((r) => r.of === "10000"), `the rows tell ${JSON.stringify(drawn)}`);
      const field = await page.locator('[data-name="Pick"]').boundingBox();
      await page.mouse.click(field.x + 4, field.y + 4);
      await page.locator('[data-name="Pick"].focused').waitFor();
      const steps = [
        ["End", "Row 09991", "Row 10000"],
        ["PageUp", "Row 09990", "Row 09990"],
        ["ArrowUp", "Row 09989", "Row 09989"],
        ["PageDown", "Row 09990", "Row 09999"],
        ["Home", "Row 00001", "Row 00001"],
        ["ArrowDown", "Row 00001", "Row 00002"],
      ];
      for (const [key, first, current] of steps) {
        await page.keyboard.press(key);
        await firstShown(first, ` after ${key}`);
        await expectText(page, '[data-name="Rows"] .list-item.selected', current);
      }
      await page.mouse.move(rows.x + rows.width / 2, rows.y + rows.height / 2);
      // Turns of a thousand rows each, more than the list holds in all: it stops at its last page.
      for (let turn = 0; turn < 12; turn++) await page.mouse.wheel(0, 15 * 1000);
      await firstShown("Row 09991", " after the wheel turned to the end");
      drawn = await page.evaluate(drawnRows);
      assert(drawn.at(-1).text === "Row 10000" && drawn.at(-1).at === "10000", `the last page draws ${JSON.stringify(drawn)}`);
      const list = (await currentSnapshot(check.server, context)).forms[0].objects.find((o) => o.name === "Rows");
      assert(list.items.length === 10 && list.count === 10000 && list.top === 9991, `the host sends ${JSON.stringify({ ...list, items: list.items.length })}`);
      assert(list.items[0] === "Row 09991", `the host sends from ${list.items[0]}`);
    },
  },
  {
    name: "a drop-down of a hundred items drops a menu of twenty that the wheel and its arrows scroll, and the item picked fills the field at once",
    module: "Shades",
    designs: { Shades: shades },
    async run(check) {
      const { page } = await openDesktop(check, { title: "Shades" });
      await clickObject(page, "Shade");
      const firstShown = (want, after) => waitUntil(page, `the menu showing ${want} first ${after}`, (w) => {
        const items = [...document.querySelectorAll("[data-menu] [data-item]")];
        return items.length === 20 && items[0].textContent === w;
      }, want);
      const arrow = (way) => page.locator(`[data-menu] [data-scroll="${way}"]`);
      await firstShown("Shade 001", "when it drops");
      assert(await arrow("up").evaluate((e) => e.classList.contains("spent")), "the arrow up is live at the top");
      const menu = await page.locator("[data-menu]").boundingBox();
      await page.mouse.move(menu.x + menu.width / 2, menu.y + menu.height / 2);
      await page.mouse.wheel(0, 150);
      await firstShown("Shade 011", "after ten rows of wheel");
      const steps = [["down", "Shade 030"], ["down", "Shade 049"], ["down", "Shade 068"], ["down", "Shade 081"], ["up", "Shade 062"]];
      for (const [way, first] of steps) {
        await arrow(way).click();
        await firstShown(first, `after the arrow ${way}`);
        if (first === "Shade 081") assert(await arrow("down").evaluate((e) => e.classList.contains("spent")), "the arrow down is live at the end");
      }
      await page.locator('[data-menu] [data-item="Shade 070"]').click();
      await page.locator("[data-menu]").waitFor({ state: "detached" });
      await expectText(page, '[data-name="Shade"] .value', "Shade 070");
      // The menu drops again at the field's value, scrolled as little as shows it. It goes at
      // the pick, as on a desktop: a press right after it, not waiting for the host, drops
      // the menu again, at the value picked.
      const field = await box(page, "Shade");
      await clickObject(page, "Shade");
      await firstShown("Shade 051", "when it drops at Shade 070");
      await page.locator('[data-menu] [data-item="Shade 070"].current').waitFor();
      const item = await page.locator('[data-menu] [data-item="Shade 069"]').boundingBox();
      await page.mouse.click(item.x + item.width / 2, item.y + item.height / 2);
      await page.mouse.click(field.x + field.width / 2, field.y + field.height / 2);
      await page.locator('[data-menu] [data-item="Shade 069"].current').waitFor();
      await expectText(page, '[data-name="Shade"] .value', "Shade 069");
    },
  },
  {
    name: "the list tool asked for near the bottom right corner comes up at the pointer past the workspace's edge and stays there",
    module: "Corner",
    designs: { Corner: nearTheCorner },
    async run(check) {
      const { page } = await openDesktop(check, { title: "Corner", size: { width: 1000, height: 480 } });
      const button = await page.locator('[data-name^="_DL_own"]').boundingBox();
      const pointer = { x: button.x + button.width / 2, y: button.y + button.height / 2 };
      await page.mouse.click(pointer.x, pointer.y);
      await page.locator(TOOL).waitFor();
      const atThePointer = async (what) => {
        const tool = await page.locator(TOOL).boundingBox();
        const room = await page.locator("[data-desktop]").boundingBox();
        assert(Math.abs(tool.x - pointer.x) <= 1 && Math.abs(tool.y - pointer.y) <= 1,
               `${what} the list tool lies at ${JSON.stringify(tool)}, not at the pointer ${JSON.stringify(pointer)}`);
        assert(tool.x + tool.width > room.x + room.width, `${what} the list tool ends inside the workspace: ${JSON.stringify(tool)}`);
      };
      await atThePointer("shown at the corner,");
      await page.setViewportSize({ width: 800, height: 400 });
      await page.waitForTimeout(300);
      await atThePointer("after the window shrank,");
      // Its items are still there for the keys: Enter picks the current one.
      await page.keyboard.press("Enter");
      await page.locator(TOOL).waitFor({ state: "detached" });
    },
  },
];
