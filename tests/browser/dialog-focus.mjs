// A dialog as on a desktop: it takes the keyboard when it opens, draws its default button in
// the heavier frame, goes round its buttons with Tab and Shift+Tab, presses the focused one
// with Space and the default one with Enter, and gives the keyboard back when it goes.
import { assert, openDesktop, waitUntil } from "./desktop.mjs";

const TITLE = "quenexample";
const SIZE = { width: 1100, height: 720 };

const focusedCaption = () => document.activeElement?.dataset?.caption ?? null;

async function expectFocus(page, caption) {
  await waitUntil(page, `the focus on ${caption}`, (c) => document.activeElement?.dataset?.caption === c, caption);
}

export default [
  {
    name: "a dialog takes the focus, draws its default, goes round with Tab, and Space and Enter press",
    module: "Pravel",
    async run(check) {
      const { page, sent } = await openDesktop(check, { title: TITLE, size: SIZE });
      const setvar = page.getByRole("button", { name: "setvar", exact: true });
      const holder = () => document.activeElement?.dataset?.id ?? document.activeElement?.className;
      const held = await page.evaluate(holder);
      await setvar.click();
      await page.getByRole("dialog", { name: "Set the Var" }).waitFor();
      await expectFocus(page, "Yes");
      const look = await page.$$eval("[data-dialog] .dialog-button", (bs) => bs.map((b) => [b.dataset.caption, b.classList.contains("default")]));
      assert(JSON.stringify(look) === '[["Yes",true],["No",false]]', `the buttons drawn ${JSON.stringify(look)}`);

      const before = sent.length;
      for (const [key, want] of [["Tab", "No"], ["Tab", "Yes"], ["Shift+Tab", "No"]]) {
        await page.keyboard.press(key);
        assert((await page.evaluate(focusedCaption)) === want, `${key} left the focus on ${await page.evaluate(focusedCaption)}`);
      }
      assert(sent.length === before, `Tab sent ${JSON.stringify(sent.slice(before))} to the host`);

      // Space presses No, the focused one; the stop dialog that follows takes the focus.
      await page.keyboard.press("Space");
      await page.getByRole("dialog", { name: "fred is" }).waitFor();
      assert(sent.some((m) => m.kind === "answer" && m.caption === "No"), `Space sent ${JSON.stringify(sent.slice(before))}`);
      assert(!sent.slice(before).some((m) => m.kind === "type"), "Space was typed");
      await expectFocus(page, "OK");
      await page.keyboard.press("Enter");
      await waitUntil(page, "no dialog", () => !document.querySelector("[data-dialog]"));
      await waitUntil(page, `the focus back on ${held}`, (h) => (document.activeElement?.dataset?.id ?? document.activeElement?.className) === h, held);

      // Enter presses the default, wherever the focus stands among the buttons.
      await setvar.click();
      await page.getByRole("dialog", { name: "Set the Var" }).waitFor();
      await page.keyboard.press("Tab");
      await expectFocus(page, "No");
      const at = sent.length;
      await page.keyboard.press("Enter");
      await waitUntil(page, "the question answered", () => !document.querySelector('[data-dialog="question"]'));
      const answers = sent.slice(at).filter((m) => m.kind === "answer" || m.kind === "key");
      assert(answers.length && answers[0].caption === "Yes", `Enter sent ${JSON.stringify(answers)}`);
    },
  },
];
