// The zoom: set with Ctrl and plus, minus or 0 and by the zoom control, remembered across
// reloads, drawing every object at its place times the zoom, and taking a press at the
// drawn place as a press there.
import { assert, box, currentSnapshot, openDesktop, waitUntil } from "./desktop.mjs";

const TITLE = "quenexample";
const SIZE = { width: 1400, height: 1000 };

const zoomShown = (page) => page.locator(".zoom-value").textContent();

async function expectZoom(page, percent) {
  await waitUntil(page, `the zoom at ${percent}%`, (p) => document.querySelector(".zoom-value")?.textContent === `${p}%`, percent);
}

// Every drawn object of the snapshot, against its place from the workspace's corner at zoom z.
async function misplaced(page, snapshot, z) {
  const boxes = await page.evaluate(() => {
    const d = document.querySelector("[data-desktop]").getBoundingClientRect();
    return Object.fromEntries([...document.querySelectorAll("[data-id]")].map((el) => {
      const r = el.getBoundingClientRect();
      return [el.dataset.id, el.hidden ? null : { x: r.x - d.x, y: r.y - d.y, width: r.width, height: r.height }];
    }));
  });
  const wrong = [];
  for (const form of snapshot.forms)
    for (const o of form.objects) {
      const b = boxes[o.id];
      if (!b) continue;
      const want = {
        x: (Math.min(o.x, o.x + o.w) / 15) * z,
        y: (Math.min(o.y, o.y + o.h) / 15) * z,
        width: (Math.abs(o.w) / 15) * z,
        height: (Math.abs(o.h) / 15) * z,
      };
      // Edges fall on whole device pixels, so each may move by up to one.
      for (const k of Object.keys(want)) if (Math.abs(b[k] - want[k]) > 1) wrong.push(`${o.name}.${k} is ${b[k]}px, wanted ${want[k]}px`);
    }
  return wrong;
}

export default [
  {
    name: "at 200% every object is drawn twice as large and a press at a button's drawn place presses it",
    module: "Pravel",
    async run(check) {
      const { page, sent, context } = await openDesktop(check, { title: TITLE, size: SIZE });
      assert((await zoomShown(page)) === "100%", `the page starts at ${await zoomShown(page)}`);
      for (let i = 0; i < 5; i++) await page.keyboard.press("Control+Equal");
      await expectZoom(page, 200);
      const button = "_Bsetvar_mine¬61";
      const b = await box(page, button);
      await page.mouse.click(b.x + b.width / 2, b.y + b.height / 2);
      await page.locator('[data-dialog="question"]').waitFor();
      await page.click('[data-dialog="question"] [data-caption="No"]');
      await page.click('[data-dialog="stop"] [data-caption="OK"]');

      // Reading the snapshot takes the stream over; the page keeps what it drew.
      const snapshot = await currentSnapshot(check.server, context);
      const wrong = await misplaced(page, snapshot, 2);
      assert(!wrong.length, wrong.slice(0, 10).join("; "));

      // The host is told the workspace's size in its own twips.
      const resize = sent.filter((m) => m.kind === "resize").at(-1);
      const room = await page.evaluate(() => document.querySelector("[data-desktop]").clientWidth);
      assert(resize && Math.abs(resize.w - (room / 2) * 15) <= 15, `the last resize was ${JSON.stringify(resize)} for ${room}px`);

      const o = snapshot.forms[0].objects.find((x) => x.name === button);
      const down = sent.filter((m) => m.kind === "down").at(-1);
      const inside = down.x >= o.x && down.x < o.x + o.w && down.y >= o.y && down.y < o.y + o.h;
      assert(inside, `the press went to ${down.x}, ${down.y}, not inside the button at ${o.x}, ${o.y}`);

      // Remembered across a reload; Ctrl+minus steps back; Ctrl+0 gives 100% again.
      await page.reload();
      await page.locator(`[data-form][data-title="${TITLE}"]`).waitFor();
      await expectZoom(page, 200);
      await page.keyboard.press("Control+Minus");
      await expectZoom(page, 175);
      await page.keyboard.press("Control+0");
      await expectZoom(page, 100);
    },
  },
  {
    name: "Fit zooms the open forms by the largest step at which they fit the workspace, and the control's buttons step the zoom",
    module: "Pravel",
    async run(check) {
      const { page } = await openDesktop(check, { title: TITLE, size: { width: 1600, height: 1000 } });
      await page.click(".zoom-fit");
      await waitUntil(page, "the zoom fitted", () => document.querySelector(".zoom-value").textContent !== "100%");
      const win = await page.locator(`[data-form][data-title="${TITLE}"]`).boundingBox();
      const room = await page.locator("[data-desktop]").boundingBox();
      assert(win.x + win.width <= room.width && win.y + win.height <= room.height, `the fitted form reaches ${win.x + win.width}, ${win.y + win.height}`);
      const steps = [0.5, 0.67, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4];
      const fitted = Number((await zoomShown(page)).replace("%", "")) / 100;
      assert(steps.includes(fitted), `Fit chose ${fitted}, not a zoom step`);
      // The next step up would not fit.
      const grow = steps[steps.indexOf(fitted) + 1] / fitted;
      assert((win.x + win.width) * grow > room.width || (win.y + win.height) * grow > room.height, `the fitted form leaves room for the next step: ${JSON.stringify(win)}`);
      await page.click(".zoom-value");
      await expectZoom(page, 100);
      await page.click('.zoom-button[aria-label="Zoom in"]');
      await expectZoom(page, 110);
      await page.click('.zoom-button[aria-label="Zoom out"]');
      await expectZoom(page, 100);
    },
  },
];
