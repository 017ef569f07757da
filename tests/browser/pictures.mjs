// Pictures held against approved ones (approved-pictures.mjs): the demonstration, the date
// tool in two months, the list tool, a question, a table frame in edit mode and the list tool
// over a list longer than its rows, with its scroll bar, at 100% and 200%.
import { atEachZoom, settled } from "./approved-pictures.mjs";
import { DEMO, LIST, tourDemonstration } from "./demonstration-tour.mjs";
import { clickAt, dropDownForm, waitUntil } from "./desktop.mjs";

const demonstration = atEachZoom({
  name: (at) => `the approved pictures at ${at}%: the demonstration, the date tool in two months, the list tool, a question, a table frame in edit mode`,
  module: "Pravel",
  async run(page, take, zoom) {
    const frame = 4 * zoom;
    await page.locator(DEMO).waitFor();
    await page.mouse.move(0, 0);
    await settled(page);
    await take("demonstration", DEMO, frame);
    await tourDemonstration(page, async (name, selector, { form, away }) => {
      if (away) await page.mouse.move(0, 0);
      await settled(page);
      await take(name, selector, form ? frame : 0);
    });
  },
});

// Forty items, more than the list tool's seventeen rows: the list shows its scroll bar.
const longList = atEachZoom({
  name: (at) => `the approved pictures at ${at}%: the list tool over a long list, with its scroll bar`,
  module: "Long list",
  designs: { "Long list": dropDownForm(Array.from({ length: 40 }, (_, i) => `Item number ${i + 1}`)) },
  async run(page, take, zoom) {
    await page.locator('[data-form][data-title="Long list"]').waitFor();
    await clickAt(page, '[data-name="_DL_own"]');
    await page.locator(`${LIST} .scroll-bar`).waitFor();
    // A row down, so that the thumb stands clear of the track's top.
    await clickAt(page, `${LIST} .scroll-arrow.down`);
    await waitUntil(page, "the list a row down", () => document.querySelector('[data-title="Select an item"] .list-item')?.textContent === "Item number 2");
    await page.mouse.move(0, 0);
    await settled(page);
    await take("list-tool-long", LIST, 4 * zoom);
  },
});

export default [...demonstration, ...longList];
