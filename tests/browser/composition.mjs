// Text an input method composes shows at the field typed into, underlined at its caret, while
// it is composed; the committed text goes to the host as typing, as before.
import { assert, clickObject, expectText, openDesktop, waitUntil } from "./desktop.mjs";

export default [
  {
    name: "an input method's composing text shows at the field's caret, and its commit is typed",
    async run(check) {
      const { page, context } = await openDesktop(check);
      await clickObject(page, "name");
      await waitUntil(page, "the caret in the name field", () => document.querySelector('.obj.focused[data-name="name"] .caret'));
      const cdp = await context.newCDPSession(page);
      await cdp.send("Input.imeSetComposition", { text: "にほ", selectionStart: 2, selectionEnd: 2 });
      await waitUntil(page, "the typing input composing", () => document.querySelector("input.typing.composing"));
      const seen = await page.evaluate(() => {
        const input = document.querySelector("input.typing");
        const field = document.querySelector('.obj.focused[data-name="name"]').getBoundingClientRect();
        const caret = document.querySelector('.obj.focused[data-name="name"] .caret').getBoundingClientRect();
        const r = input.getBoundingClientRect();
        const look = getComputedStyle(input);
        return { value: input.value, r, field, caret, opacity: look.opacity, underline: look.textDecorationLine };
      });
      assert(seen.value === "にほ", `the typing input holds ${JSON.stringify(seen.value)}`);
      assert(seen.opacity === "1" && seen.underline.includes("underline"), `drawn with opacity ${seen.opacity}, ${seen.underline}`);
      assert(Math.abs(seen.r.left - seen.caret.left) <= 1, `drawn at x ${seen.r.left}, the caret at ${seen.caret.left}`);
      assert(seen.r.top >= seen.field.top - 1 && seen.r.bottom <= seen.field.bottom + 1, `drawn at ${JSON.stringify(seen.r)}, outside the field ${JSON.stringify(seen.field)}`);

      await cdp.send("Input.insertText", { text: "日本" });
      await expectText(page, '[data-name="name"] .value', "日本");
      await waitUntil(page, "the typing input hidden again", () => !document.querySelector("input.typing.composing"));
    },
  },
];
