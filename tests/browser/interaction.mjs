// A person at the example form: typing, pressing, answering, ticking, picking.
import { assert, box, clickObject, expectText, object, openDesktop, waitUntil } from "./desktop.mjs";

const dialog = (kind) => `[data-dialog="${kind}"]`;

async function dialogGone(page) {
  await waitUntil(page, "the dialog close", () => !document.querySelector("[data-dialog]"));
}

export default [
  {
    name: "typing into a field changes its value and runs its method",
    async run(check) {
      const { page } = await openDesktop(check);
      await clickObject(page, "name");
      await page.keyboard.type("Ada");
      await expectText(page, '[data-name="name"] .value', "Ada");
      await expectText(page, '[data-name="greeting"]', "Hello, Ada");
      await page.keyboard.press("Backspace");
      await expectText(page, '[data-name="name"] .value', "Ad");
    },
  },
  {
    name: "every character typed arrives whole and goes in at the caret",
    async run(check) {
      const { page } = await openDesktop(check);
      const value = '[data-name="name"] .value';
      await clickObject(page, "name");
      await page.keyboard.insertText("Zoë 😀 Łódź");
      await expectText(page, value, "Zoë 😀 Łódź");
      await expectText(page, '[data-name="greeting"]', "Hello, Zoë 😀 Łódź");
      // Keys and the selection they make, then the field's text and its selected part.
      const steps = [
        { keys: ["Home", "Shift+ArrowRight", "Shift+ArrowRight"], text: "Zoë 😀 Łódź", selected: "Zo" },
        { keys: ["J", "o"], text: "Joë 😀 Łódź", selected: "" },
        { keys: ["ArrowRight", "ArrowRight", "Delete"], text: "Joë  Łódź", selected: "" },
        { keys: ["End", "Shift+ArrowLeft", "Shift+ArrowLeft"], text: "Joë  Łódź", selected: "dź" },
        { keys: ["Backspace"], text: "Joë  Łó", selected: "" },
        { keys: ["Control+a"], text: "Joë  Łó", selected: "Joë  Łó" },
      ];
      for (const { keys, text, selected } of steps) {
        for (const key of keys) await page.keyboard.press(key);
        await expectText(page, value, text);
        await waitUntil(
          page,
          `the selection reading ${JSON.stringify(selected)}`,
          ([s, t]) => (document.querySelector(s)?.textContent ?? "") === t,
          [`${value} .selection`, selected],
        );
      }
      await page.keyboard.type("Ünal");
      await expectText(page, value, "Ünal");
    },
  },
  {
    name: "Ask shows its question; each answer has its effect",
    async run(check) {
      const { page } = await openDesktop(check);
      const answers = [
        // how the person answers, the answer the form gets, the status line after it
        { how: (p) => p.click('[data-dialog] [data-caption="No"]'), answer: "No", status: "" },
        { how: (p) => p.keyboard.press("Escape"), answer: "No", status: "" },
        { how: (p) => p.keyboard.press("Enter"), answer: "Yes", status: "You said Yes" },
        { how: (p) => p.click('[data-dialog] [data-caption="Yes"]'), answer: "Yes", status: "You said Yes" },
      ];
      for (const { how, answer, status } of answers) {
        await clickObject(page, "Ask");
        await page.locator(dialog("question")).waitFor();
        await expectText(page, `${dialog("question")} .title-bar`, "Example");
        await expectText(page, `${dialog("question")} .dialog-text`, "Do you like it?");
        const captions = await page.locator("[data-dialog] [data-caption]").allTextContents();
        assert(JSON.stringify(captions) === '["Yes","No"]', `buttons ${captions}`);
        await how(page);
        await dialogGone(page);
        await expectText(page, '[data-name="answer"]', answer);
        await expectText(page, "[data-status]", status);
      }
    },
  },
  {
    name: "a held button looks pressed only while the pointer is over it",
    async run(check) {
      const { page } = await openDesktop(check);
      const b = await box(page, "Show");
      const pressed = () => object(page, "Show").evaluate((el) => el.classList.contains("pressed"));
      await page.mouse.move(b.x + 10, b.y + 10);
      await page.mouse.down();
      await waitUntil(page, "Show pressed", () => document.querySelector('[data-name="Show"]').classList.contains("pressed"));
      await page.mouse.move(b.x + b.width + 40, b.y - 40);
      await waitUntil(page, "Show released", () => !document.querySelector('[data-name="Show"]').classList.contains("pressed"));
      await page.mouse.up();
      await page.waitForTimeout(200);
      assert(!(await page.locator("[data-dialog]").count()), "a release away from the button pushed it");
      assert(!(await pressed()), "Show still looks pressed");
    },
  },
  {
    name: "ticking the check box changes what Show reports",
    async run(check) {
      const { page } = await openDesktop(check);
      await clickObject(page, "agree");
      await waitUntil(page, "agree ticked", () => document.querySelector('[data-name="agree"]').dataset.checked === "true");
      await waitUntil(page, "the tick drawn", () => Boolean(document.querySelector('[data-name="agree"] .tick')));
      await clickObject(page, "Show");
      await page.locator(dialog("info")).waitFor();
      await expectText(page, `${dialog("info")} .dialog-text`, "agree is Y");
      await page.click('[data-dialog] [data-caption="OK"]');
      await dialogGone(page);
    },
  },
  {
    name: "clicking a list item selects it",
    async run(check) {
      const { page } = await openDesktop(check);
      await page.locator('[data-name="fruits"] .list-item', { hasText: "Cherry" }).click();
      await waitUntil(page, "Cherry selected", () =>
        document.querySelector('[data-name="fruits"] .list-item.selected')?.textContent === "Cherry");
    },
  },
  {
    name: "the right-button menu of a field copies and pastes; Escape and a click outside dismiss it",
    async run(check) {
      const { page } = await openDesktop(check);
      const value = '[data-name="name"] .value';
      await clickObject(page, "name");
      await page.keyboard.type("Ada");
      await expectText(page, value, "Ada");
      const b = await box(page, "name");
      const at = { x: b.x + 20, y: b.y + 5 };
      const menuFor = async (choose) => {
        await page.mouse.click(at.x, at.y, { button: "right" });
        const menu = page.locator("[data-menu]");
        await menu.waitFor();
        const m = await menu.boundingBox();
        assert(Math.abs(m.x - at.x) < 1 && Math.abs(m.y - at.y) < 1, `menu at ${m.x},${m.y}, the pointer at ${at.x},${at.y}`);
        const items = await page.locator("[data-menu] [data-item]").allTextContents();
        assert(JSON.stringify(items) === '["Copy","Paste"]', `menu items ${items}`);
        await choose();
        await menu.waitFor({ state: "detached" });
      };
      await menuFor(() => page.click('[data-item="Copy"]'));
      await page.keyboard.type("Bo");
      await expectText(page, value, "AdaBo");
      await menuFor(() => page.keyboard.press("Escape"));
      await menuFor(() => page.mouse.click(900, 600));
      await expectText(page, value, "AdaBo");
      await menuFor(() => page.click('[data-item="Paste"]'));
      await expectText(page, value, "Ada");
    },
  },
  {
    name: "a press sends one message with its point, and the host draws once for it",
    async run(check) {
      const { page, sent } = await openDesktop(check);
      const b = await box(page, "name");
      const at = { x: b.x + b.width / 2, y: b.y + b.height / 2 };
      await page.mouse.move(at.x, at.y);
      await page.waitForTimeout(300);
      const version = Number(await page.evaluate(() => document.body.dataset.version));
      const from = sent.length;
      await page.mouse.down();
      await waitUntil(page, "the press drawn", (v) => Number(document.body.dataset.version) > v, version);
      await page.waitForTimeout(300);
      const messages = sent.slice(from);
      // Within a pixel of the pointer: the browser may give whole pixels.
      const [press, ...more] = messages;
      const near = (twips, pixels) => Math.abs(twips - pixels * 15) <= 15;
      assert(!more.length && press?.kind === "down" && press.button === "left" && near(press.x, at.x) && near(press.y, at.y),
        `sent ${JSON.stringify(messages)} for a press at ${at.x},${at.y}`);
      const drawn = Number(await page.evaluate(() => document.body.dataset.version));
      assert(drawn === version + 1, `the host published ${drawn - version} snapshots for one press`);
      await page.mouse.up();
    },
  },
  {
    name: "a double click reaches the host as one press and one double press",
    async run(check) {
      const { page, sent } = await openDesktop(check);
      const b = await box(page, "agree");
      const from = sent.length;
      await page.mouse.dblclick(b.x + 30, b.y + b.height / 2);
      const presses = () => sent.slice(from).filter((m) => m.kind !== "move").map((m) => m.kind);
      for (let i = 0; i < 50 && presses().length < 3; i++) await page.waitForTimeout(20);
      assert(JSON.stringify(presses()) === '["down","up","dblclick"]', `sent ${presses()}`);
      // Each press ticks or unticks; the double press is one of them.
      await clickObject(page, "Show");
      await page.locator(dialog("info")).waitFor();
      await expectText(page, `${dialog("info")} .dialog-text`, "agree is N");
    },
  },
  {
    name: "a new tab of the same browser takes the desktop over and the old one says so",
    async run(check) {
      const first = await openDesktop(check);
      const second = { page: await first.context.newPage() };
      await second.page.goto(check.server.origin + "/");
      await waitUntil(first.page, "the take-over notice", () =>
        /another tab/.test(document.querySelector("[data-connection]").textContent));
      await clickObject(second.page, "name");
      await second.page.keyboard.type("Bo");
      await expectText(second.page, '[data-name="greeting"]', "Hello, Bo");
    },
  },
];
