// Windows stay within reach and the workspace scrolls: a window dragged far off the top left
// keeps its title bar in the workspace; zoomed in, the forms scroll into view by the wheel and
// a press still lands on the object under the pointer.
import { assert, box, currentSnapshot, openDesktop, waitUntil } from "./desktop.mjs";

const TITLE = "quenexample";

async function zoomTo(page, percent) {
  await page.evaluate((z) => localStorage.setItem("quen.zoom", String(z / 100)), percent);
  await page.reload();
  await waitUntil(page, `the zoom at ${percent}%`, (p) => document.querySelector(".zoom-value")?.textContent === `${p}%`, percent);
}

export default [
  {
    name: "a window dragged far off the top left keeps its title bar within reach",
    async run(check) {
      const { page, context } = await openDesktop(check, { size: { width: 1024, height: 720 } });
      const bar = page.locator('[data-form][data-title="Example"] > .title-bar');
      const b = await bar.boundingBox();
      await page.mouse.move(b.x + 60, b.y + 8);
      await page.mouse.down();
      for (const [x, y] of [[-200, -100], [-3000, -2000], [-9000, -9000]]) await page.mouse.move(x, y, { steps: 2 });
      const version = await page.evaluate(() => document.body.dataset.version);
      await page.mouse.up();
      await waitUntil(page, "the window drawn where the host placed it", (v) => document.body.dataset.version !== v, version);
      const workspace = await page.locator("[data-desktop]").boundingBox();
      const after = await bar.boundingBox();
      assert(after.y >= workspace.y - 0.5, `the title bar's top is at ${after.y}, above the workspace at ${workspace.y}`);
      assert(after.x + after.width >= workspace.x + 39.5, `only ${after.x + after.width - workspace.x}px of the title bar are in the workspace`);
      // The host holds the same place, and a drag back brings the window into view.
      const snapshot = await currentSnapshot(check.server, context);
      const form = snapshot.forms.find((f) => f.title === "Example");
      assert(form.y >= 0 && form.x + form.w >= 600, `the host placed it at ${form.x}, ${form.y}`);
    },
  },
  {
    name: "at 300% the workspace scrolls by the wheel and a press lands on the object under the pointer",
    module: "Pravel",
    async run(check) {
      const { page } = await openDesktop(check, { title: TITLE, size: { width: 1000, height: 700 } });
      await zoomTo(page, 300);
      await page.locator(`[data-form][data-title="${TITLE}"]`).waitFor();
      const scrolls = await page.$eval("[data-desktop]", (d) => [d.scrollWidth > d.clientWidth, d.scrollHeight > d.clientHeight]);
      assert(scrolls[0] && scrolls[1], `the workspace does not scroll both ways: ${scrolls}`);
      // The wheel over the form's own background scrolls the workspace, not the host's lists.
      const client = await page.locator(`[data-form][data-title="${TITLE}"] > .client`).boundingBox();
      await page.mouse.move(client.x + 5, client.y + 5);
      await page.mouse.wheel(0, 600);
      await waitUntil(page, "the workspace scrolled down", () => document.querySelector("[data-desktop]").scrollTop > 0);
      const button = page.getByRole("button", { name: "setvar", exact: true });
      await button.scrollIntoViewIfNeeded();
      const scrolled = await page.$eval("[data-desktop]", (d) => [d.scrollLeft, d.scrollTop]);
      assert(scrolled[0] > 0 || scrolled[1] > 0, "the button was in view without scrolling");
      const b = await box(page, "_Bsetvar_mine¬61");
      await page.mouse.click(b.x + b.width / 2, b.y + b.height / 2);
      await page.locator('[data-dialog="question"]').waitFor();
    },
  },
];
