// Pictures held against approved ones: the demonstration, the date tool in two months, the
// list tool, a question, a table frame in edit mode and the list tool over a list longer
// than its rows, with its scroll bar, at 100% and 200%. Each picture is
// taken into artifacts/pictures/ and compared pixel by pixel with the approved one in
// pictures/; a difference fails the check and leaves NAME.diff.png beside the picture.
// QUEN_APPROVE=1 takes the new pictures as the approved ones (see docs/web.md).
import { copyFileSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import pixelmatch from "pixelmatch";
import { PNG } from "pngjs";
import { dropDownForm, waitUntil } from "./desktop.mjs";

const approvedDir = new URL("./pictures/", import.meta.url);
const takenDir = new URL("./artifacts/pictures/", import.meta.url);
const approving = process.env.QUEN_APPROVE === "1";

// How far a pixel's colour may stray before it counts as different (pixelmatch's scale, 0
// to 1); anti-aliased edge pixels are let pass, as font smoothing may place them.
const THRESHOLD = 0.1;

function compare(name, file) {
  const approved = new URL(`${name}.png`, approvedDir);
  const diffFile = new URL(`${name}.diff.png`, takenDir).pathname;
  rmSync(diffFile, { force: true });
  if (approving) {
    mkdirSync(approvedDir, { recursive: true });
    copyFileSync(file, approved);
    return null;
  }
  if (!existsSync(approved)) return `${name}: no approved picture; look at ${file} and approve it with QUEN_APPROVE=1`;
  const want = PNG.sync.read(readFileSync(approved));
  const got = PNG.sync.read(readFileSync(file));
  if (want.width !== got.width || want.height !== got.height)
    return `${name}: ${got.width}x${got.height} pixels, the approved picture ${want.width}x${want.height}`;
  const diff = new PNG({ width: got.width, height: got.height });
  const differ = pixelmatch(want.data, got.data, diff.data, got.width, got.height, { threshold: THRESHOLD });
  if (!differ) return null;
  writeFileSync(diffFile, PNG.sync.write(diff));
  return `${name}: ${differ} pixels differ from the approved picture; see ${diffFile}`;
}

// A picture of what selector draws and edge pixels round it (a form's frame lies outside its
// rectangle), the caret steady.
export async function picture(page, name, selector, edge, problems) {
  const b = await page.locator(selector).first().boundingBox();
  const clip = { x: Math.max(0, b.x - edge), y: Math.max(0, b.y - edge), width: b.width + 2 * edge, height: b.height + 2 * edge };
  mkdirSync(takenDir, { recursive: true });
  const file = new URL(`${name}.png`, takenDir).pathname;
  await page.screenshot({ path: file, clip, animations: "disabled", caret: "hide" });
  const trouble = compare(name, file);
  if (trouble) problems.push(trouble);
}

const center = async (page, selector) => {
  const b = await page.locator(selector).first().boundingBox();
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
};

async function clickAt(page, selector) {
  const p = await center(page, selector);
  await page.mouse.click(p.x, p.y);
}

// Gives the host's last snapshot time to arrive and be drawn.
export async function settled(page) {
  await page.waitForTimeout(300);
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

const DEMO = '[data-form][data-title="quenexample"]';
const DATE = '[data-form][data-title="DateTool"]';
const LIST = '[data-form][data-title="Select an item"]';

function pictures(zoom) {
  const at = `${zoom * 100}`;
  return {
    name: `the approved pictures at ${at}%: the demonstration, the date tool in two months, the list tool, a question, a table frame in edit mode`,
    module: "Pravel",
    async run(check) {
      const { browser, server, problems } = check;
      const context = await browser.newContext({ viewport: { width: 1400, height: 1000 }, deviceScaleFactor: 1 });
      await context.addInitScript((z) => localStorage.setItem("quen.zoom", z), String(zoom));
      const page = await context.newPage();
      page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
      await page.goto(server.address);
      await page.locator(DEMO).waitFor();
      await page.mouse.move(0, 0);
      await settled(page);
      const frame = 4 * zoom;
      await picture(page, `demonstration-${at}`, DEMO, frame, problems);

      await clickAt(page, '[data-name="mainlist"] [data-name="_DL_¬63"]');
      await page.locator(LIST).waitFor();
      await settled(page);
      await picture(page, `list-tool-${at}`, LIST, frame, problems);
      await page.locator(`${LIST} .list-item`, { hasText: "Old piano keys" }).click();
      await page.locator(LIST).waitFor({ state: "detached" });

      // January 1994, from the date beside the button, then a month on by the forward arrow.
      await clickAt(page, '[data-name="mainlist3"] [data-name="_DDate_¬71"]');
      await page.locator(DATE).waitFor();
      await settled(page);
      await picture(page, `date-tool-january-${at}`, DATE, frame, problems);
      await clickAt(page, `${DATE} [data-kind="bitmap"] >> nth=1`);
      await waitUntil(page, "February in the date tool", () => document.querySelector('[data-title="DateTool"] [data-name="month"]')?.textContent === "Feb");
      await settled(page);
      await picture(page, `date-tool-february-${at}`, DATE, frame, problems);
      await clickAt(page, `${DATE} [data-name="s10"]`);
      await page.locator(DATE).waitFor({ state: "detached" });

      await clickAt(page, '[data-name="_Bsetvar_mine¬61"]');
      await page.locator('[data-dialog="question"]').waitFor();
      await settled(page);
      await picture(page, `question-${at}`, '[data-dialog="question"]', 0, problems);
      await page.click('[data-dialog="question"] [data-caption="No"]');
      await page.click('[data-dialog="stop"] [data-caption="OK"]');
      await page.locator("[data-dialog]").waitFor({ state: "detached" });

      // Edit mode: the grid takes the record bar's colour and the field its caret.
      await clickAt(page, '[data-name="_LT_¬1"] [data-name="a"]');
      await page.keyboard.press("F9");
      await waitUntil(page, "the table frame in edit mode", () => document.querySelector('[data-name="_LT_¬1"] .caret'));
      await page.mouse.move(0, 0);
      await settled(page);
      await picture(page, `table-frame-edit-${at}`, '[data-name="fr"]', 0, problems);
    },
  };
}

// Forty items, more than the list tool's seventeen rows: the list shows its scroll bar.
const longList = dropDownForm(Array.from({ length: 40 }, (_, i) => `Item number ${i + 1}`));

function longListPictures(zoom) {
  const at = `${zoom * 100}`;
  return {
    name: `the approved pictures at ${at}%: the list tool over a long list, with its scroll bar`,
    module: "Long list",
    designs: { "Long list": longList },
    async run(check) {
      const { browser, server, problems } = check;
      const context = await browser.newContext({ viewport: { width: 1400, height: 1000 }, deviceScaleFactor: 1 });
      await context.addInitScript((z) => localStorage.setItem("quen.zoom", z), String(zoom));
      const page = await context.newPage();
      page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
      await page.goto(server.address);
      await page.locator('[data-form][data-title="Long list"]').waitFor();
      await clickAt(page, '[data-name="_DL_own"]');
      await page.locator(`${LIST} .scroll-bar`).waitFor();
      // A row down, so that the thumb stands clear of the track's top.
      await clickAt(page, `${LIST} .scroll-arrow.down`);
      await waitUntil(page, "the list a row down", () => document.querySelector('[data-title="Select an item"] .list-item')?.textContent === "Item number 2");
      await page.mouse.move(0, 0);
      await settled(page);
      await picture(page, `list-tool-long-${at}`, LIST, 4 * zoom, problems);
    },
  };
}

export default [pictures(1), pictures(2), longListPictures(1), longListPictures(2)];
