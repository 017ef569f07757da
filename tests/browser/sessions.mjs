// Sessions: every browser has a desktop of its own; the token leaves the address bar and a
// reload rejoins the session; a second tab of the same browser takes the session over, the
// first one then changes nothing and can take it back; what one person posts shows on the
// other's desktop.
import { assert, clickObject, expectText, openDesktop, waitUntil } from "./desktop.mjs";

const name = '[data-name="name"] .value';
const notice = "[data-connection]";

async function typeName(page, text) {
  await clickObject(page, "name");
  await page.keyboard.type(text);
}

// A plain frame over the demonstration's colours: each person's own desktop shows the
// same table.
export const colours = {
  title: "Colours",
  page: {
    w: 6000, h: 3000, children: [
      {
        type: "tableFrame", name: "frame", table: ":Quen:TABTEXT.DB", x: 100, y: 100, w: 5000, h: 1100, children: [
          {
            type: "record", name: "TheRecord", x: 0, y: 0, w: 5000, h: 220, children: [
              { type: "field", name: "tab", field: "TabName", x: 60, y: 20, w: 1400, h: 180 },
              { type: "field", name: "words", field: "Text", x: 1600, y: 20, w: 3300, h: 180 },
            ],
          },
        ],
      },
    ],
  },
};

const shows = (page, text) =>
  waitUntil(page, `a field showing ${JSON.stringify(text)}`, (t) =>
    [...document.querySelectorAll('[data-name="words"] .value')].some((e) => e.textContent === t), text);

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
  {
    name: "what one person posts shows in the other person's frame without a reload",
    module: "Colours",
    designs: { Colours: colours },
    async run(check) {
      const ann = await openDesktop(check, { title: "Colours" });
      const bob = await openDesktop(check, { title: "Colours" });
      await shows(bob.page, "The colour of honey held to the light");
      const first = await ann.page.locator('[data-name="words"]').first().boundingBox();
      await ann.page.mouse.click(first.x + first.width / 2, first.y + first.height / 2);
      await ann.page.keyboard.press("F9");
      await ann.page.keyboard.press("Control+a");
      await ann.page.keyboard.type("Sunlit");
      await shows(ann.page, "Sunlit");
      await ann.page.keyboard.press("F9"); // posts
      await shows(bob.page, "Sunlit");
    },
  },
];
