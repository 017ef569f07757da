// A walk over the demonstration that opens what it offers, one after another: the list tool
// (an item picked), the date tool (a month on, a day picked), a question (answered No) and
// edit mode in the table frame. At each stop the walk awaits stop(name, selector, { form,
// away }): what shows there, whether it is a form (whose frame lies outside its rectangle)
// and whether the pointer should be moved off it before it is looked at.
import { clickAt, waitUntil } from "./desktop.mjs";

export const DEMO = '[data-form][data-title="quenexample"]';
export const DATE = '[data-form][data-title="DateTool"]';
export const LIST = '[data-form][data-title="Select an item"]';

export async function tourDemonstration(page, stop = async () => {}) {
  await clickAt(page, '[data-name="mainlist"] [data-name="_DL_¬63"]');
  await page.locator(LIST).waitFor();
  await stop("list-tool", LIST, { form: true });
  await page.locator(`${LIST} .list-item`, { hasText: "Old piano keys" }).click();
  await page.locator(LIST).waitFor({ state: "detached" });

  // January 1994, from the date beside the button, then a month on by the forward arrow.
  await clickAt(page, '[data-name="mainlist3"] [data-name="_DDate_¬71"]');
  await page.locator(DATE).waitFor();
  await stop("date-tool-january", DATE, { form: true });
  await clickAt(page, `${DATE} [data-kind="bitmap"] >> nth=1`);
  await waitUntil(page, "February in the date tool", () => document.querySelector('[data-title="DateTool"] [data-name="month"]')?.textContent === "Feb");
  await stop("date-tool-february", DATE, { form: true });
  await clickAt(page, `${DATE} [data-name="s10"]`);
  await page.locator(DATE).waitFor({ state: "detached" });

  await clickAt(page, '[data-name="_Bsetvar_mine¬61"]');
  await page.locator('[data-dialog="question"]').waitFor();
  await stop("question", '[data-dialog="question"]', {});
  await page.click('[data-dialog="question"] [data-caption="No"]');
  await page.click('[data-dialog="stop"] [data-caption="OK"]');
  await page.locator("[data-dialog]").waitFor({ state: "detached" });

  // Edit mode: the grid takes the record bar's colour and the field its caret.
  await clickAt(page, '[data-name="_LT_¬1"] [data-name="a"]');
  await page.keyboard.press("F9");
  await waitUntil(page, "the table frame in edit mode", () => document.querySelector('[data-name="_LT_¬1"] .caret'));
  await stop("table-frame-edit", '[data-name="fr"]', { away: true });
}
