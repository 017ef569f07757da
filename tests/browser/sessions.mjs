// Sessions: every browser has a desktop of its own; the token leaves the address bar and a
// reload rejoins the session; a second tab of the same browser takes the session over, the
// first one then changes nothing and can take it back.
import { assert, clickObject, expectText, openDesktop, waitUntil } from "./desktop.mjs";

const name = '[data-name="name"] .value';
const notice = "[data-connection]";

async function typeName(page, text) {
  await clickObject(page, "name");
  await page.keyboard.type(text);
}

export default [
  {
    name: "two browsers work on desktops of their own",
    async run(check) {
      const one = await openDesktop(check);
      const two = await openDesktop(check);
      await typeName(one.page, "Ada");
      await expectText(one.page, name, "Ada");
      await typeName(two.page, "Bob");
      await expectText(two.page, name, "Bob");
      await one.page.waitForTimeout(200);
      await expectText(one.page, name, "Ada");
    },
  },
  {
    name: "the token leaves the address bar and a reload rejoins the session",
    async run(check) {
      const { page } = await openDesktop(check);
      assert(!new URL(page.url()).search, `the address still shows ${page.url()}`);
      await typeName(page, "Ada");
      await expectText(page, name, "Ada");
      await page.reload();
      await expectText(page, name, "Ada");
    },
  },
  {
    name: "a second tab takes the session over; the first changes nothing until it takes it back",
    async run(check) {
      const { page, context } = await openDesktop(check);
      await typeName(page, "Ada");
      await expectText(page, name, "Ada");
      const second = await context.newPage();
      await second.goto(check.server.origin + "/");
      await expectText(second, name, "Ada");
      await waitUntil(page, "the first tab told", () => document.querySelector("[data-connection]").textContent.includes("opened in another tab"));
      // The first tab's clicks and keys reach nothing.
      await page.keyboard.type("xyz");
      await page.waitForTimeout(300);
      await expectText(second, name, "Ada");
      await typeName(second, "m");
      await expectText(second, name, "Adam");
      // The first takes it back: now the second is the one told.
      await page.click(`${notice} button`);
      await expectText(page, name, "Adam");
      await waitUntil(second, "the second tab told", () => document.querySelector("[data-connection]").textContent.includes("opened in another tab"));
      await typeName(page, "s");
      await expectText(page, name, "Adams");
    },
  },
];
