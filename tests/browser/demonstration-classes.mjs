// A person at the demonstration form: the classes of each family doing their work, seen on
// the page, with screenshots kept for people to look at.
import { mkdirSync } from "node:fs";
import { assert, expectText, openDesktop, waitUntil } from "./desktop.mjs";

const TITLE = "quenexample";
const SIZE = { width: 1100, height: 720 };
const artifacts = new URL("./artifacts/", import.meta.url);

async function screenshot(page, name) {
  mkdirSync(artifacts, { recursive: true });
  await page.screenshot({ path: new URL(name, artifacts).pathname });
}

// Runs in the page: the centre and look of the first drawn object named name that lies
// inside an object named container (names repeat: every drop-down box holds a ListField),
// or null. Windows are drawn afresh when the forms change order, so nothing holds on to
// an element; each step finds its object again.
function locate([container, name, text]) {
  const holds = (a, b) => b.left >= a.left && b.top >= a.top && b.right <= a.right && b.bottom <= a.bottom;
  const outer = [...document.querySelectorAll(`[data-name="${container}"]`)].map((e) => e.getBoundingClientRect());
  const found = [...document.querySelectorAll(`[data-name="${name}"]`)].find((el) => {
    if (el.hidden || (text !== undefined && el.textContent !== text)) return false;
    const r = el.getBoundingClientRect();
    return r.width > 0 && outer.some((a) => holds(a, r));
  });
  if (!found) return null;
  const r = found.getBoundingClientRect();
  return { x: r.left + r.width / 2, y: r.top + r.height / 2, text: found.textContent, checked: found.dataset.checked };
}

// Polls until the object inside container looks as wanted; returns what it looks like.
async function until(page, container, name, what, wanted = () => true, text) {
  for (let tries = 0; tries < 100; tries++) {
    const seen = await page.evaluate(locate, [container, name, text]);
    if (seen && wanted(seen)) return seen;
    await page.waitForTimeout(50);
  }
  throw new Error(`never saw ${name} inside ${container} ${what}`);
}

async function click(page, container, name, text) {
  const { x, y } = await until(page, container, name, text ? `reading ${text}` : "drawn", () => true, text);
  await page.mouse.click(x, y);
}

async function expectValue(page, container, value) {
  await until(page, container, "ListField", `reading ${JSON.stringify(value)}`, (s) => s.text === value);
}

// Answers the open dialog after checking it, and waits until it has gone (the next
// dialog may have the same kind and title, so it waits for this very element to go).
async function answer(page, kind, title, text, caption) {
  const d = `[data-dialog="${kind}"]`;
  await page.locator(d).waitFor();
  await expectText(page, `${d} .title-bar`, title);
  await expectText(page, `${d} .dialog-text`, text);
  const shown = await page.locator(d).elementHandle();
  await page.click(`${d} [data-caption="${caption}"]`);
  await waitUntil(page, `the ${kind} dialog "${text}" close`, (el) => !el.isConnected, shown);
}

async function noDialog(page) {
  await page.waitForTimeout(300);
  assert(!(await page.locator("[data-dialog]").count()), "a dialog came that nothing asked for");
}

async function toolShown(page, title) {
  await page.locator(`[data-form][data-title="${title}"]`).waitFor();
}

async function toolHidden(page, title) {
  await waitUntil(page, `the form ${title} hidden`, (t) => !document.querySelector(`[data-form][data-title="${t}"]`), title);
}

// The values the fields of one table frame column show, row by row.
async function column(page, frame, name) {
  return page.evaluate(
    ([frame, name]) => {
      const f = document.querySelector(`[data-name="${frame}"]`).getBoundingClientRect();
      return [...document.querySelectorAll(`[data-name="${name}"]`)]
        .filter((el) => {
          const r = el.getBoundingClientRect();
          return r.top >= f.top && r.bottom <= f.bottom && r.left >= f.left && r.right <= f.right;
        })
        .sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top)
        .map((el) => el.textContent);
    },
    [frame, name],
  );
}

// Deletes with confirmation off, then on: refused on No, done on Yes.
async function deleteRecords(check) {
  const { page } = await openDesktop(check, { title: TITLE, size: SIZE });
  const frame = "_LT_¬1";
  const names = () => column(page, frame, "a");
  const first = (await names())[0];
  assert(first === "Amber", `the frame starts at ${first}`);

  // Confirmation off: no question.
  await click(page, frame, "a", "Amber");
  await page.keyboard.press("F9");
  await page.keyboard.press("Control+Delete");
  await waitUntil(page, "Amber deleted", () => ![...document.querySelectorAll('[data-name="a"]')].some((e) => e.textContent === "Amber"));
  await noDialog(page);
  let now = await names();
  assert(!now.includes("Amber") && now[0] === "Azure", `after the delete the frame shows ${now}`);

  // Ticking the box switches confirmation on for the frame beside it.
  await click(page, "fr", "_BConfirm_¬82");
  await until(page, "fr", "_BConfirm_¬82", "ticked", (s) => s.checked === "true");
  await click(page, frame, "a", "Azure");
  await page.keyboard.press("Control+Delete");
  await page.locator('[data-dialog="question"]').waitFor();
  await screenshot(page, "demonstration-confirm-delete.png");
  await answer(page, "question", "Delete record", "Delete this record? It cannot be brought back.", "No");
  now = await names();
  assert(now[0] === "Azure", `a refused delete left ${now}`);
  await page.keyboard.press("Control+Delete");
  await answer(page, "question", "Delete record", "Delete this record? It cannot be brought back.", "Yes");
  await waitUntil(page, "Azure deleted", () => ![...document.querySelectorAll('[data-name="a"]')].some((e) => e.textContent === "Azure"));
  // The other frame shows the same table.
  const other = await column(page, "_LT_2", "TabName");
  assert(other[0] === "Coral" && !other.includes("Amber"), `the frame in mybox shows ${other}`);
}
export default [
  {
    name: "the demonstration's drop-downs fill their fields from a list, a lookup and the date tool",
    module: "Pravel",
    async run(check) {
      const { page } = await openDesktop(check, { title: TITLE, size: SIZE });

      await click(page, "mainlist", "_DL_¬63");
      await toolShown(page, "Select an item");
      await screenshot(page, "demonstration-list-tool.png");
      await page.locator('[data-title="Select an item"] .list-item', { hasText: "Reefs in shallow warm water" }).click();
      await toolHidden(page, "Select an item");
      await expectValue(page, "mainlist", "Reefs in shallow warm water");

      await click(page, "Analyte", "_DLook_¬83");
      await toolShown(page, "Select an item");
      await page.locator('[data-title="Select an item"] .list-item', { hasText: "Teal : Feathers of a wild duck" }).click();
      await toolHidden(page, "Select an item");
      await expectValue(page, "Analyte", "Teal ");

      // The date tool starts in the month of the date beside the button: January 1994.
      await click(page, "mainlist3", "_DDate_¬71");
      await toolShown(page, "DateTool");
      await expectText(page, '[data-title="DateTool"] [data-name="month"]', "Jan");
      await expectText(page, '[data-title="DateTool"] [data-name="year"]', "1994");
      await screenshot(page, "demonstration-date-tool.png");
      await click(page, "DATEBOX", "s21");
      await toolHidden(page, "DateTool");
      await expectValue(page, "mainlist3", "01/15/1994");
    },
  },
  {
    name: "a record of the demonstration is deleted at once, and only after a Yes once Confirm Delete is ticked",
    module: "Pravel",
    async run(check) {
      // The deletes are real, in the server's own copy of the Quen directory.
      await deleteRecords(check);
    },
  },
  {
    name: "the demonstration's picture Bmega closes the form after both questions",
    module: "Pravel",
    async run(check) {
      const { page } = await openDesktop(check, { title: TITLE, size: SIZE });
      // Held down, the picture shows the pressed face: the raised one is hidden.
      const { x, y } = await until(page, "Box3", "_BMega_1¬69", "drawn");
      await page.mouse.move(x, y);
      await page.mouse.down();
      await waitUntil(page, "the pressed face", () => document.querySelectorAll('[data-name="btnup"]').length === 3);
      await until(page, "Box3", "btnDown", "drawn");
      await screenshot(page, "demonstration-pressed.png");
      await page.mouse.up();
      await answer(page, "question", "Close form", " 1st level of checking from mega", "No");
      await answer(page, "stop", "Ok", "Mega says stay open if you like", "OK");
      assert(await page.locator(`[data-form][data-title="${TITLE}"]`).count(), "the form closed on No");

      await click(page, "Box3", "_BMega_1¬69");
      await answer(page, "question", "Close form", " 1st level of checking from mega", "Yes");
      await answer(page, "question", "Close form", "Are you sure", "Yes");
      await waitUntil(page, "the demonstration closed", (t) => !document.querySelector(`[data-form][data-title="${t}"]`), TITLE);
    },
  },
  {
    name: "a screenshot of the demonstration with every family of classes at work",
    module: "Pravel",
    async run(check) {
      const { page } = await openDesktop(check, { title: TITLE, size: SIZE });
      // A latched picture button.
      await click(page, "Box1", "_BLatch_myclose¬67");
      // Lists, lookups, a date and the confirming list.
      for (const [box, button, item] of [
        ["mainlist", "_DL_¬63", "A clear sky at noon"],
        ["mainlist2", "_DL_¬70", "Old piano keys"],
        ["Analyte", "_DLook_¬83", "Amber : The colour of honey held to the light"],
        ["Analyte1", "_DLook_¬83", "Deep red : Crimson"],
        ["mainlist1", "_DLConfirm_¬65", "private"],
      ]) {
        await click(page, box, button);
        await toolShown(page, "Select an item");
        await page.locator('[data-title="Select an item"] .list-item', { hasText: item }).first().click();
        await toolHidden(page, "Select an item");
      }
      await click(page, "mainlist3", "_DDate_¬71");
      await toolShown(page, "DateTool");
      await click(page, "DATEBOX", "s21");
      await toolHidden(page, "DateTool");
      // Both check boxes ticked; each record bar over the record pressed, the frame in mybox
      // in edit mode with its grid in the bar's colour.
      await click(page, "mainlist1", "_BConfirm_¬82");
      await click(page, "fr", "_BConfirm_¬82");
      await click(page, "_LT_¬1", "a", "Coral");
      await click(page, "_LT_2", "TabName", "Crimson");
      await page.keyboard.press("F9");
      await page.waitForTimeout(600);
      await screenshot(page, "demonstration-at-work.png");
    },
  },
];
