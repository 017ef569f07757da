// The demonstration form in the browser: all of it drawn where the host puts it, and its
// variable buttons, whose text is edited in the View dialog.
import { assert, clickObject, currentSnapshot, expectText, openDesktop, waitUntil } from "./desktop.mjs";

const TITLE = "quenexample";
const near = (a, b) => Math.abs(a - b) < 0.05;

async function answer(page, kind, title, text, caption) {
  const d = `[data-dialog="${kind}"]`;
  await page.locator(d).waitFor();
  await expectText(page, `${d} .title-bar`, title);
  if (text !== undefined) await expectText(page, `${d} .dialog-text`, text);
  await page.click(`${d} [data-caption="${caption}"]`);
  await waitUntil(page, `the ${kind} dialog close`, (s) => !document.querySelector(s), d);
}

export default [
  {
    name: "every object of the demonstration stands where the snapshot puts it",
    module: "Pravel",
    async run(check) {
      const { page, context } = await openDesktop(check, { title: TITLE });
      const snapshot = await currentSnapshot(check.server, context);
      await waitUntil(page, `version ${snapshot.version} drawn`, (v) => document.body.dataset.version === String(v), snapshot.version);
      const boxes = await page.evaluate(() =>
        Object.fromEntries([...document.querySelectorAll("[data-id]")].map((el) => {
          const r = el.getBoundingClientRect();
          return [el.dataset.id, el.hidden ? null : { x: r.x, y: r.y, width: r.width, height: r.height }];
        })));
      const wrong = [];
      let drawn = 0;
      for (const form of snapshot.forms)
        for (const o of form.objects) {
          const b = boxes[o.id];
          if (b === undefined) {
            wrong.push(`${o.name} (${o.kind}) not drawn`);
            continue;
          }
          if (b === null) continue; // the items of a drop-down list wait out of sight
          drawn++;
          const want = { x: Math.min(o.x, o.x + o.w) / 15, y: Math.min(o.y, o.y + o.h) / 15, width: Math.abs(o.w) / 15, height: Math.abs(o.h) / 15 };
          for (const k of Object.keys(want))
            if (!near(b[k], want[k])) wrong.push(`${o.name}.${k} is ${b[k]}px, the snapshot says ${want[k]}px`);
        }
      assert(!wrong.length, wrong.slice(0, 20).join("; "));
      assert(drawn > 100, `only ${drawn} objects drawn`);
    },
  },
  {
    name: "each variable button keeps its own text, edited in the View dialog",
    module: "Pravel",
    async run(check) {
      const { page } = await openDesktop(check, { title: TITLE });
      const mine = "_Bsetvar_mine¬61";
      const another = "_Bsetvar_another¬62";
      const view = '[data-dialog="view"]';
      const text = "two  blanks\nand a line";

      await clickObject(page, mine);
      await answer(page, "question", "Set the Var", "set it", "Yes");
      await page.locator(view).waitFor();
      await expectText(page, `${view} .title-bar`, "Please enter the string");
      await page.fill(`${view} textarea`, text);
      await page.click(`${view} [data-caption="OK"]`);
      await waitUntil(page, "the View dialog close", (s) => !document.querySelector(s), view);

      // Cancel keeps the text as it was.
      await clickObject(page, mine);
      await answer(page, "question", "Set the Var", "set it", "Yes");
      await page.locator(view).waitFor();
      const shown = await page.inputValue(`${view} textarea`);
      assert(shown === text, `the View dialog offered ${JSON.stringify(shown)}`);
      await page.fill(`${view} textarea`, "thrown away");
      await page.click(`${view} [data-caption="Cancel"]`);

      await clickObject(page, mine);
      await answer(page, "question", "Set the Var", "set it", "No");
      await answer(page, "stop", "fred is", text, "OK");
      await clickObject(page, another);
      await answer(page, "question", "Set the Var", "set it", "No");
      await answer(page, "stop", "fred is", "", "OK");
    },
  },
];
