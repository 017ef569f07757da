// The keys a person expects at the demonstration: Enter and Space push a focused button (a
// picture button too, which Tab reaches and its caption names), Space
// ticks a check box, a pop-up menu follows the arrows, letters, Enter and Escape, a long list
// shows a scroll bar that its arrows, track and thumb scroll and takes a letter to the next
// item, a field moves and deletes by word and undoes, and the wheel, Ctrl+End and Ctrl+Home
// move a table frame.
import { mkdirSync } from "node:fs";
import { assert, clickObject, dropDownForm, expectText, openDesktop, waitUntil } from "./desktop.mjs";

const artifacts = new URL("./artifacts/", import.meta.url);

const DEMO = "quenexample";
const TOOL = '[data-title="Select an item"]';
const dialogShown = (page, text) =>
  waitUntil(page, `the dialog saying ${JSON.stringify(text)}`, (t) => document.querySelector(".dialog .dialog-text")?.textContent === t, text);
// Presses a button of the open dialog; the next dialog, if any, is waited for by its text.
const answer = (page, caption) => page.locator(`.dialog [data-caption="${caption}"]`).click();
// A drop-down whose own list of forty items the list tool offers, ten to a letter: longer
// than the tool's seventeen rows.
const longList = dropDownForm(Array.from({ length: 40 }, (_, i) => `${"ABCD"[Math.floor(i / 10)]}item ${String(i + 1).padStart(2, "0")}`));
const shownItems = (selector) => [...document.querySelectorAll(`${selector} .list-item`)].map((e) => e.textContent);

// Whether exactly the shown rows of `want` are drawn highlighted: in the highlight's colours,
// whatever draws them so. A menu draws only the rows in view.
const drawnHighlighted = (want) => {
  const rows = [...document.querySelectorAll("[data-menu] .menu-item")];
  const plain = rows.find((e) => !e.classList.contains("current") && !e.matches(":hover"));
  const look = (e) => getComputedStyle(e).backgroundColor;
  return JSON.stringify(rows.filter((e) => look(e) !== look(plain)).map((e) => e.textContent)) === JSON.stringify(want);
};
const onlyHighlighted = (page, item) => waitUntil(page, `only ${item} highlighted`, drawnHighlighted, [item]);
const MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"];

export default [
  {
    name: "a picture button is a button: Tab focuses it, Space and Enter click it through its class, and its caption names it",
    module: "Pravel",
    async run(check) {
      const { page } = await openDesktop(check, { title: DEMO });
      const form = page.getByRole("region", { name: DEMO });
      // "BMega" names the host button below them too, by its label.
      for (const [name, count] of [["BLatch", 1], ["BClose", 1], ["BMega", 2], ["Bshadow", 1]])
        assert((await form.getByRole("button", { name, exact: true }).count()) === count, `not ${count} buttons named ${name}`);
      const raised = (box) => page.locator(`[data-name="${box}"] [data-name="fred1"] > [data-name="btnup"]`);
      // Tab from nowhere: the first picture button, "BLatch", with the keyboard's focus on it.
      await page.keyboard.press("Tab");
      await waitUntil(page, "BLatch focused", () => {
        const f = document.querySelector(".obj.focused");
        return f?.dataset.name.startsWith("_BLatch_") && document.activeElement === f && f.getAttribute("aria-label") === "BLatch";
      });
      // The first space latches it down and pushes nothing; Enter raises it and pushes.
      await page.keyboard.press(" ");
      await raised("Box1").waitFor({ state: "hidden" });
      await page.waitForTimeout(100);
      assert((await page.locator(".dialog").count()) === 0, "the first space at BLatch pushed it");
      await page.keyboard.press("Enter");
      await dialogShown(page, "button on the form responding");
      await answer(page, "OK");
      await page.locator(".dialog").waitFor({ state: "detached" });
      assert(await raised("Box1").isVisible(), "BLatch stays latched after its push");
      // Past "BClose", which closes the form at once, to "BMega", which asks as for a click.
      await page.keyboard.press("Tab");
      await page.keyboard.press("Tab");
      await waitUntil(page, "the BMega picture button focused", () => document.querySelector(".obj.focused")?.getAttribute("aria-label") === "BMega");
      // Answered with the keys, the dialogs give the keyboard back to the picture button.
      await page.keyboard.press(" ");
      await dialogShown(page, " 1st level of checking from mega");
      await page.keyboard.press("Escape");
      await dialogShown(page, "Mega says stay open if you like");
      await page.keyboard.press("Enter");
      await page.locator(".dialog").waitFor({ state: "detached" });
      assert(await raised("Box3").isVisible(), "BMega's picture stays pressed after its push");
      await waitUntil(page, "the focus back on BMega's picture button", () => document.activeElement?.getAttribute("aria-label") === "BMega");
    },
  },
  {
    name: "Enter and Space push a focused button through its class, and Space ticks and clears a focused check box",
    module: "Pravel",
    async run(check) {
      const { page } = await openDesktop(check, { title: DEMO });
      // Past the four picture buttons, the first host button, "BMega".
      for (let i = 0; i < 5; i++) await page.keyboard.press("Tab");
      await waitUntil(page, "BMega focused", () => document.querySelector(".obj.focused")?.dataset.name.startsWith("_Bmega_Mybutton"));
      for (const key of ["Enter", " "]) {
        await page.keyboard.press(key);
        await dialogShown(page, " 1st level of checking from mega");
        await answer(page, "No");
        await dialogShown(page, "Mega says stay open if you like");
        await answer(page, "OK");
        await page.locator(".dialog").waitFor({ state: "detached" });
      }
      const tick = '[data-name="mainlist1"] > [data-kind="field"][data-name^="_BConfirm_"]';
      await page.locator(tick).click();
      await waitUntil(page, "Confirm Change ticked", (s) => document.querySelector(s)?.dataset.checked === "true", tick);
      await page.keyboard.press(" ");
      await waitUntil(page, "Confirm Change cleared by Space", (s) => document.querySelector(s)?.dataset.checked === "false", tick);
      await page.keyboard.type("own");
      await page.keyboard.press(" ");
      await waitUntil(page, "Confirm Change ticked by Space", (s) => document.querySelector(s)?.dataset.checked === "true", tick);
    },
  },
  {
    name: "the date tool's month and year menus open at the shown month and year, one highlight, and take the arrows, the pointer, letters, Enter and Escape",
    module: "Pravel",
    async run(check) {
      const { page } = await openDesktop(check, { title: DEMO });
      await page.locator('[data-name="mainlist3"] [data-name^="_DDate_"]').click();
      await page.locator('[data-title="DateTool"]').waitFor();
      const shown = async (name) => (await page.locator(`[data-name="${name}"] .text`).textContent()).trim();
      const shownMonth = await shown("month");
      const month = MONTHS.findIndex((m) => m.startsWith(shownMonth));
      assert(month >= 0, `the tool shows the month ${shownMonth}`);
      await clickObject(page, "month");
      await page.locator("[data-menu]").waitFor();
      const highlighted = (want) => onlyHighlighted(page, want);
      await highlighted(MONTHS[month]);
      // The keys go on from the shown month.
      await page.keyboard.press("ArrowDown");
      await highlighted(MONTHS[Math.min(month + 1, 11)]);
      await page.keyboard.press("Home");
      await page.keyboard.type("a");
      await highlighted("April");
      await page.keyboard.type("a");
      await highlighted("August");
      await page.keyboard.press("Enter");
      await page.locator("[data-menu]").waitFor({ state: "detached" });
      await expectText(page, '[data-name="month"] .text', "Aug");
      // The year menu opens with the shown year highlighted and in view; the pointer moves that
      // one highlight, and Up goes on from it.
      const year = Number(await shown("year"));
      await clickObject(page, "year");
      await page.locator("[data-menu]").waitFor();
      await highlighted(String(year));
      mkdirSync(artifacts, { recursive: true });
      await page.locator("[data-menu]").screenshot({ path: new URL("date-tool-year-menu.png", artifacts).pathname });
      const item = await page.locator(`[data-menu] [data-item="${year - 3}"]`).boundingBox();
      await page.mouse.move(item.x + item.width / 2, item.y + item.height / 2, { steps: 4 });
      await highlighted(String(year - 3));
      await page.keyboard.press("ArrowUp");
      await highlighted(String(year - 4));
      await page.keyboard.press("Escape");
      await page.locator("[data-menu]").waitFor({ state: "detached" });
      await expectText(page, '[data-name="month"] .text', "Aug");
      await expectText(page, '[data-name="year"] .text', String(year));
    },
  },
  {
    name: "a drop-down field's menu opens at its value, and the pointer and the keys move one highlight",
    module: "Long list",
    designs: { "Long list": longList },
    async run(check) {
      const { page } = await openDesktop(check, { title: "Long list" });
      const highlighted = (item) => onlyHighlighted(page, item);
      await clickObject(page, "ListField");
      await page.locator("[data-menu]").waitFor();
      assert(await page.evaluate(drawnHighlighted, []), "a menu of a field with no value opens highlighted");
      await page.keyboard.type("c");
      await highlighted("Citem 21");
      await page.keyboard.press("Enter");
      await expectText(page, '[data-name="ListField"] > .value', "Citem 21");
      // Opened again, the value is highlighted and scrolled into view, the pointer still on
      // the field where the menu opened.
      await clickObject(page, "ListField");
      await page.locator("[data-menu]").waitFor();
      await highlighted("Citem 21");
      // The pointer over another item moves that one highlight there, and Down goes on from it.
      const item = await page.locator('[data-menu] [data-item="Aitem 04"]').boundingBox();
      await page.mouse.move(item.x + item.width / 2, item.y + item.height / 2, { steps: 4 });
      await highlighted("Aitem 04");
      await page.keyboard.press("ArrowDown");
      await highlighted("Aitem 05");
      await page.keyboard.press("Enter");
      await expectText(page, '[data-name="ListField"] > .value', "Aitem 05");
    },
  },
  {
    name: "a list longer than its rows shows a scroll bar that its arrows, track and thumb scroll, and a letter picks the next item beginning with it",
    module: "Long list",
    designs: { "Long list": longList },
    async run(check) {
      const { page, sent } = await openDesktop(check, { title: "Long list" });
      await page.locator('[data-name^="_DL_own"]').click();
      await page.locator(TOOL).waitFor();
      const bar = page.locator(`${TOOL} [data-name="List"] .scroll-bar`);
      await bar.waitFor();
      const [barBox, thumbBox, list] = await Promise.all([bar.boundingBox(), bar.locator(".scroll-thumb").boundingBox(), page.locator(`${TOOL} [data-name="List"]`).boundingBox()]);
      assert(Math.abs(barBox.x + barBox.width - (list.x + list.width)) <= 1 && barBox.height === list.height, `the bar lies at ${JSON.stringify(barBox)} in ${JSON.stringify(list)}`);
      const { count, rows } = await bar.evaluate((b) => ({ count: Number(b.dataset.count), rows: Number(b.dataset.rows) }));
      const track = await bar.locator(".scroll-track").boundingBox();
      assert(count > rows && Math.abs(thumbBox.height - (track.height * rows) / count) <= 1, `a thumb of ${thumbBox.height} in ${track.height} for ${rows} of ${count}`);
      const first = await page.evaluate(shownItems, TOOL);
      const before = sent.length;

      await bar.locator(".scroll-arrow.down").click();
      await waitUntil(page, "the list a row down", ([s, w]) => document.querySelector(`${s} .list-item`)?.textContent === w, [TOOL, first[1]]);
      // Dragged to the track's end, the thumb shows the last items.
      const thumb = await bar.locator(".scroll-thumb").boundingBox();
      await page.mouse.move(thumb.x + thumb.width / 2, thumb.y + thumb.height / 2);
      await page.mouse.down();
      await page.mouse.move(thumb.x + thumb.width / 2, track.y + track.height + 40, { steps: 5 });
      await page.mouse.up();
      await waitUntil(page, "the list at its last page", ([s, n]) => [...document.querySelectorAll(`${s} .list-item`)].at(-1)?.dataset.index === String(n), [TOOL, count]);
      // A press on the track above the thumb goes a page less a row back.
      await page.mouse.click(track.x + track.width / 2, track.y + 2);
      await waitUntil(page, "the list a page up", ([s, n]) => document.querySelector(`${s} .list-item`)?.dataset.index === String(n), [TOOL, count - rows + 1 - (rows - 1)]);
      assert(!sent.slice(before).some((m) => m.kind === "down"), "a press on the scroll bar went to the host as a press on the list");

      // The letters: C goes to the first item beginning with it, scrolled into view, and again
      // to the next; b goes round past the last to the Bs.
      await page.keyboard.type("c");
      await expectText(page, `${TOOL} .list-item.selected`, "Citem 21");
      await page.keyboard.type("c");
      await expectText(page, `${TOOL} .list-item.selected`, "Citem 22");
      await page.keyboard.type("b");
      await expectText(page, `${TOOL} .list-item.selected`, "Bitem 11");
      await page.keyboard.press("Enter");
      await page.locator(TOOL).waitFor({ state: "detached" });
      await expectText(page, '[data-name="ListField"] .value', "Bitem 11");
    },
  },
  {
    name: "a field moves and deletes by word with Ctrl and undoes and redoes its edits, and the wheel, Ctrl+End and Ctrl+Home move a table frame's record",
    module: "Pravel",
    async run(check) {
      const { page } = await openDesktop(check, { title: DEMO });
      const field = '[data-name="Analyte"] [data-name="ListField"]';
      const value = `${field} .value`;
      await page.locator(field).click();
      await page.keyboard.type("one two three");
      await expectText(page, value, "one two three");
      await page.keyboard.press("Control+Backspace");
      await expectText(page, value, "one two ");
      await page.keyboard.press("Control+ArrowLeft");
      await page.keyboard.press("Control+Shift+ArrowRight");
      await page.keyboard.type("2 ");
      await expectText(page, value, "one 2 ");
      await page.keyboard.press("Control+z");
      await expectText(page, value, "one two ");
      await page.keyboard.press("Control+z");
      await expectText(page, value, "one two three");
      await page.keyboard.press("Control+y");
      await expectText(page, value, "one two ");
      await page.keyboard.press("Control+Shift+Z");
      await expectText(page, value, "one 2 ");
      await page.keyboard.press("Home");
      await page.keyboard.press("Control+Delete");
      await expectText(page, value, "2 ");

      // Two rows of wheel over the frame in fr move its current record two down: the bar
      // settles there.
      const frame = await page.locator('[data-name="fr"] > [data-kind="tableFrame"]').boundingBox();
      await page.mouse.move(frame.x + frame.width / 2, frame.y + frame.height / 2);
      await page.mouse.wheel(0, 30);
      await waitUntil(page, "fr's bar over its third record", () => {
        const bar = document.querySelector('[data-name="fr"] > [data-name="RecordBar"]');
        const records = [...document.querySelectorAll('[data-name="fr"] [data-kind="record"]')].map((r) => r.getBoundingClientRect().top).sort((a, b) => a - b);
        // A hidden bar is not drawn at all until it settles.
        return bar && !bar.hidden && Math.abs(bar.getBoundingClientRect().top - records[2]) < 0.5;
      });
      // With the keyboard in the frame, Ctrl+End and Ctrl+Home take it to its last record and
      // back to its first.
      await page.locator('[data-name="fr"] [data-kind="field"][data-name="a"]', { hasText: "Coral" }).click();
      for (const [key, want] of [["Control+End", "Teal"], ["Control+Home", "Amber"]]) {
        await page.keyboard.press(key);
        await waitUntil(page, `${want} current after ${key}`, (w) => {
          const bar = document.querySelector('[data-name="fr"] > [data-name="RecordBar"]');
          const field = [...document.querySelectorAll('[data-name="fr"] [data-kind="field"][data-name="a"]')].find((f) => f.textContent === w);
          return bar && field && !bar.hidden && Math.abs(bar.getBoundingClientRect().top - field.parentElement.getBoundingClientRect().top) < 0.5;
        }, want);
      }
    },
  },
];
