// A person editing text with the pointer and the clipboard, and moving the focus with Tab:
// where a click lands in the drawn text, what a double click and a drag select, what
// copy, cut and paste move, the focus marker that follows Tab, and typing into a full text.
import { mkdirSync } from "node:fs";
import { assert, box, clickObject, currentSnapshot, expectText, openDesktop, waitUntil } from "./desktop.mjs";

const artifacts = new URL("./artifacts/", import.meta.url);
const value = (name) => `[data-name="${name}"] .value`;

// The middle of the name field's character `index` (code points from 0) as drawn, or just
// right of the last one for the text's length; y is the middle of the field.
async function characterPoint(page, name, index) {
  return page.evaluate(
    ([name, index]) => {
      const v = document.querySelector(`[data-name="${name}"] .value`);
      const walker = document.createTreeWalker(v, NodeFilter.SHOW_TEXT);
      const range = document.createRange();
      let n = 0;
      let last = null;
      for (let t = walker.nextNode(); t; t = walker.nextNode()) {
        let offset = 0;
        for (const ch of t.data) {
          range.setStart(t, offset);
          range.setEnd(t, offset + ch.length);
          const r = range.getBoundingClientRect();
          if (n === index) return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
          last = r;
          offset += ch.length;
          n++;
        }
      }
      return { x: last.right + 2, y: last.top + last.height / 2 };
    },
    [name, index],
  );
}

// The left edge of a character: a click there puts the caret before it.
async function beforeCharacter(page, name, index) {
  const p = await characterPoint(page, name, index);
  const next = await characterPoint(page, name, index + 1);
  return { x: p.x - (next.x - p.x) / 2 + 1, y: p.y };
}

async function expectSelected(page, name, text) {
  await waitUntil(
    page,
    `${name} selecting ${JSON.stringify(text)}`,
    ([s, t]) => (document.querySelector(s)?.textContent ?? "") === t,
    [`[data-name="${name}"] .value .selection`, text],
  );
}

async function typeInto(page, name, text) {
  await clickObject(page, name);
  await page.keyboard.insertText(text);
  await expectText(page, value(name), text);
}

// The element drawn with the focus marker, as data-name, and the snapshot's focus drawn.
async function markedObject(page) {
  return page.evaluate(() => {
    const marked = [...document.querySelectorAll(".obj.focused")];
    return marked.length === 1 ? marked[0].dataset.name : `${marked.length} marked`;
  });
}

export default [
  {
    name: "a click inside a field's text puts the caret there and typing goes in the middle",
    async run(check) {
      const { page, sent } = await openDesktop(check);
      await typeInto(page, "name", "Ada Lovelace");
      // Before characters of different widths, at the start and past the end.
      const clicks = [
        { index: 3, typed: ",", text: "Ada, Lovelace" },
        { index: 0, typed: "(", text: "(Ada, Lovelace" },
        { index: 6, typed: "-", text: "(Ada, -Lovelace" },
        { index: 15, typed: ")", text: "(Ada, -Lovelace)" },
      ];
      for (const { index, typed, text } of clicks) {
        const p = await beforeCharacter(page, "name", index);
        await page.mouse.click(p.x, p.y);
        await page.keyboard.type(typed);
        await expectText(page, value("name"), text);
      }
      const press = sent.filter((m) => m.kind === "down").at(-1);
      assert(press.at === 15, `the last press said ${JSON.stringify(press)}`);
      // A click right of the text puts the caret at its end.
      const b = await box(page, "name");
      await page.mouse.click(b.x + b.width - 3, b.y + b.height / 2);
      await page.keyboard.type("!");
      await expectText(page, value("name"), "(Ada, -Lovelace)!");
      // At twice the size the text is measured as drawn there.
      for (let i = 0; i < 5; i++) await page.keyboard.press("Control+Equal");
      await waitUntil(page, "the zoom at 200%", () => document.querySelector(".zoom-value")?.textContent === "200%");
      const zoomed = await beforeCharacter(page, "name", 2);
      await page.mouse.click(zoomed.x, zoomed.y);
      await page.keyboard.type("_");
      await expectText(page, value("name"), "(A_da, -Lovelace)!");
    },
  },
  {
    name: "text longer than its field scrolls to keep the caret in sight, and a click there lands under the pointer",
    async run(check) {
      const { page } = await openDesktop(check);
      const text = "The quick brown fox jumps over the lazy dog, and then over it again";
      await typeInto(page, "name", text);
      const caretInside = () =>
        page.evaluate(() => {
          const field = document.querySelector('[data-name="name"]').getBoundingClientRect();
          const caret = document.querySelector('[data-name="name"] .caret')?.getBoundingClientRect();
          return Boolean(caret) && caret.left >= field.left && caret.right <= field.right;
        });
      const scrolled = () => page.evaluate(() => document.querySelector('[data-name="name"] .value').scrollLeft);
      assert(await caretInside(), "the caret at the end of the text is out of sight");
      assert((await scrolled()) > 0, "the text did not scroll");
      // A character in sight near the end, clicked before, takes the typing there.
      const p = await beforeCharacter(page, "name", text.length - 5);
      await page.mouse.click(p.x, p.y);
      await page.keyboard.type("X");
      await expectText(page, value("name"), `${text.slice(0, -5)}X${text.slice(-5)}`);
      assert(await caretInside(), "the caret after the click is out of sight");
      await page.keyboard.press("Home");
      await waitUntil(page, "the text back at its start", () => document.querySelector('[data-name="name"] .value').scrollLeft === 0);
      assert(await caretInside(), "the caret at the start is out of sight");
      // Another field takes the focus: this one shows its start.
      await page.keyboard.press("End");
      await waitUntil(page, "the text scrolled to its end", () => document.querySelector('[data-name="name"] .value').scrollLeft > 0);
      await page.keyboard.press("Tab");
      await waitUntil(page, "the text shown from its start", () => document.querySelector('[data-name="name"] .value').scrollLeft === 0);
    },
  },
  {
    name: "a double click selects a word, a click with Shift extends it, a drag selects from the press to the release",
    async run(check) {
      const { page } = await openDesktop(check);
      await typeInto(page, "name", "Zoë 😀 Łódź");
      const word = await characterPoint(page, "name", 8);
      await page.mouse.dblclick(word.x, word.y);
      await expectSelected(page, "name", "Łódź");
      // Shift with a click moves the caret's end; the word's start stays.
      const shifted = await beforeCharacter(page, "name", 4);
      await page.keyboard.down("Shift");
      await page.mouse.click(shifted.x, shifted.y);
      await page.keyboard.up("Shift");
      await expectSelected(page, "name", "😀 ");
      // Dragged right to left, across the emoji.
      const from = await beforeCharacter(page, "name", 6);
      const to = await beforeCharacter(page, "name", 2);
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await page.mouse.move((from.x + to.x) / 2, to.y, { steps: 3 });
      await page.mouse.move(to.x, to.y, { steps: 3 });
      await expectSelected(page, "name", "ë 😀 ");
      await page.mouse.up();
      await expectSelected(page, "name", "ë 😀 ");
      await page.keyboard.press("Delete");
      await expectText(page, value("name"), "ZoŁódź");
      // Dragged out past the end of the field: the rest of the text.
      const start = await beforeCharacter(page, "name", 2);
      const b = await box(page, "name");
      await page.mouse.move(start.x, start.y);
      await page.mouse.down();
      await page.mouse.move(b.x + b.width + 40, start.y, { steps: 4 });
      await page.mouse.up();
      await expectSelected(page, "name", "Łódź");
      await page.keyboard.type("e");
      await expectText(page, value("name"), "Zoe");
    },
  },
  {
    name: "Zoë 😀 Łódź arrives whole from the keyboard and from an input method",
    async run(check) {
      const { page } = await openDesktop(check);
      const ways = [
        (p, t) => p.keyboard.type(t),
        (p, t) => p.keyboard.insertText(t),
      ];
      for (const way of ways) {
        await clickObject(page, "name");
        await page.keyboard.press("Control+a");
        await page.keyboard.press("Backspace");
        await expectText(page, value("name"), "");
        await way(page, "Zoë 😀 Łódź");
        await expectText(page, value("name"), "Zoë 😀 Łódź");
        await expectText(page, '[data-name="greeting"]', "Hello, Zoë 😀 Łódź");
      }
    },
  },
  {
    name: "copy, cut and paste move the selected text through the browser's clipboard",
    async run(check) {
      const { page } = await openDesktop(check);
      await typeInto(page, "name", "Ada Lovelace");
      // Copy leaves the text; the clipboard holds the selected word.
      const word = await characterPoint(page, "name", 1);
      await page.mouse.dblclick(word.x, word.y);
      await expectSelected(page, "name", "Ada");
      await page.keyboard.press("Control+c");
      await page.keyboard.press("End");
      await page.keyboard.press("Control+v");
      await expectText(page, value("name"), "Ada LovelaceAda");
      // Cut takes the selection out, in the host too: the greeting follows.
      await page.keyboard.press("Home");
      for (let i = 0; i < 4; i++) await page.keyboard.press("Shift+ArrowRight");
      await expectSelected(page, "name", "Ada ");
      await page.keyboard.press("Control+x");
      await expectText(page, value("name"), "LovelaceAda");
      await expectText(page, '[data-name="greeting"]', "Hello, LovelaceAda");
      await page.keyboard.press("End");
      await page.keyboard.press("Control+v");
      await expectText(page, value("name"), "LovelaceAdaAda ");
      // Text pasted from elsewhere comes as typing, in place of the selection.
      await page.keyboard.press("Control+a");
      await page.evaluate(() => {
        const data = new DataTransfer();
        data.setData("text/plain", "Łódź 😀");
        document.activeElement.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
      });
      await expectText(page, value("name"), "Łódź 😀");
      // With nothing selected, copy leaves the clipboard as it was.
      await page.keyboard.press("End");
      await page.keyboard.press("Control+c");
      await page.keyboard.press("Control+v");
      await expectText(page, value("name"), "Łódź 😀Ada ");
    },
  },
  {
    name: "Tab moves the focus marker round the example form, and the snapshot says where",
    async run(check) {
      const { page, context } = await openDesktop(check);
      await clickObject(page, "name");
      await waitUntil(page, "the name field focused", () => document.querySelector('[data-name="name"]').classList.contains("focused"));
      const order = ["agree", "Ask", "Show", "fruitField", "name", "agree"];
      for (const name of order) {
        await page.keyboard.press("Tab");
        await waitUntil(page, `${name} focused`, (n) => document.querySelector(`[data-name="${n}"]`)?.classList.contains("focused"), name);
        const marked = await markedObject(page);
        assert(marked === name, `the marker is on ${marked} after Tab to ${name}`);
      }
      // Back with Shift+Tab; each marker as its kind draws it.
      const markers = {
        agree: () => getComputedStyle(document.querySelector('[data-name="agree"] .kind-text > .text')).outlineStyle,
        name: () => (document.querySelector('[data-name="name"] .caret') ? "dotted" : "none"),
        fruitField: () => getComputedStyle(document.querySelector('[data-name="fruitField"] .list-item.selected')).outlineStyle,
        Show: () => getComputedStyle(document.querySelector('[data-name="Show"]'), "::after").borderTopStyle,
        Ask: () => getComputedStyle(document.querySelector('[data-name="Ask"]'), "::after").borderTopStyle,
      };
      for (const name of ["name", "fruitField", "Show", "Ask"]) {
        await page.keyboard.press("Shift+Tab");
        await waitUntil(page, `${name} focused`, (n) => document.querySelector(`[data-name="${n}"]`)?.classList.contains("focused"), name);
        const style = await page.evaluate(markers[name]);
        assert(style === "dotted", `${name} is marked ${style}`);
        if (name === "Ask") {
          mkdirSync(artifacts, { recursive: true });
          await page.screenshot({ path: new URL("focus-ask.png", artifacts).pathname, clip: { x: 0, y: 0, width: 440, height: 300 } });
        }
      }
      const unmarked = await page.evaluate(() => getComputedStyle(document.querySelector('[data-name="Show"]'), "::after").content);
      assert(unmarked === "none", `Show still carries a marker: ${unmarked}`);
      const snapshot = await currentSnapshot(check.server, context);
      const focused = snapshot.forms.flatMap((f) => f.objects).find((o) => o.id === snapshot.focus);
      assert(focused?.name === "Ask", `the snapshot's focus is ${JSON.stringify(focused?.name)}`);
    },
  },
  {
    name: "Tab moves the focus marker over the demonstration's fields and buttons",
    module: "Pravel",
    async run(check) {
      const { page, context } = await openDesktop(check, { title: "quenexample" });
      const focused = () => page.evaluate(() => [...document.querySelectorAll(".obj.focused")].map((el) => el.dataset.id));
      const seen = [];
      let before = (await focused())[0] ?? null;
      for (let i = 0; i < 12; i++) {
        await page.keyboard.press("Tab");
        await waitUntil(page, `the marker moved on from ${before}`, (b) => {
          const marked = document.querySelectorAll(".obj.focused");
          return marked.length === 1 && marked[0].dataset.id !== b;
        }, before);
        [before] = await focused();
        seen.push(before);
        if (i === 3) {
          mkdirSync(artifacts, { recursive: true });
          await page.screenshot({ path: new URL("focus-demonstration.png", artifacts).pathname, clip: { x: 0, y: 0, width: 670, height: 460 } });
        }
      }
      const kinds = await page.evaluate((ids) => ids.map((id) => document.querySelector(`[data-id="${id}"]`).dataset.kind), seen);
      assert(kinds.includes("button") && kinds.includes("field"), `Tab visited ${kinds}`);
      const snapshot = await currentSnapshot(check.server, context);
      assert(snapshot.focus === before, `the page marks ${before}, the snapshot's focus is ${snapshot.focus}`);
    },
  },
  {
    name: "typing at the start of a table frame's text takes what fits and pushes nothing out of its end",
    module: "Pravel",
    async run(check) {
      const { page } = await openDesktop(check, { title: "quenexample" });
      const text = '[data-name="_LT_2"] [data-name="Text"] .value';
      const first = await page.locator(text).first().boundingBox();
      await page.mouse.click(first.x + first.width / 2, first.y + first.height / 2);
      await page.keyboard.press("F9");
      await page.keyboard.press("Home");
      // The column holds 40 characters; its first record's text has 37.
      await page.keyboard.type("12345");
      const shown = (t) => waitUntil(page, `the text reading ${JSON.stringify(t)}`, ([s, t]) => document.querySelector(s)?.textContent === t, [text, t]);
      await shown("123The colour of honey held to the light");
      await page.keyboard.press("End");
      await page.keyboard.type("!");
      await shown("123The colour of honey held to the light");
    },
  },
];
