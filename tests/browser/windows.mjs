// Windows and the start page: a form closed by its close box, the forms of the Quen
// directory listed and opened again, a form that will not open, and the record bar over
// the first record as the demonstration opens.
import { mkdirSync } from "node:fs";
import { assert, currentSnapshot, expectText, openDesktop, waitUntil } from "./desktop.mjs";

const artifacts = new URL("./artifacts/", import.meta.url);

const DEMO = "quenexample";
const win = (title) => `[data-form][data-title="${title}"]`;

async function startPageShown(page, shown) {
  await waitUntil(page, `the start page ${shown ? "shown" : "hidden"}`, (want) => {
    const el = document.querySelector(".start-page");
    return Boolean(el) && el.hidden === !want;
  }, shown);
}

// The start page's rows, as "title module".
async function listed(page) {
  await page.locator(".start-form").first().waitFor();
  return page.$$eval(".start-form", (rows) => rows.map((r) => `${r.querySelector(".start-title").textContent} ${r.dataset.module}`));
}

const visible = (page, selector) => page.locator(selector).isVisible();

export default [
  {
    name: "the close box closes the demonstration; the start page lists the forms and opens it again",
    module: "Pravel",
    async run(check) {
      const { page, sent } = await openDesktop(check, { title: DEMO });
      await startPageShown(page, false);
      const pressesBefore = sent.filter((m) => m.kind === "down").length;
      await page.click(`${win(DEMO)} .close-box`);
      await waitUntil(page, "the demonstration closed", (s) => !document.querySelector(s), win(DEMO));
      await startPageShown(page, true);
      assert(sent.some((m) => m.kind === "close" && m.title === DEMO), `sent ${JSON.stringify(sent.slice(-3))}`);
      assert(sent.filter((m) => m.kind === "down").length === pressesBefore, "the close box's press reached the host as a press");
      await expectText(page, "[data-status]", "");
      const rows = await listed(page);
      for (const want of [`${DEMO} Pravel`, "Example Example", "DateTool Almuth"])
        assert(rows.includes(want), `the start page lists ${JSON.stringify(rows)}, not "${want}"`);
      mkdirSync(artifacts, { recursive: true });
      await page.screenshot({ path: new URL("start-page.png", artifacts).pathname });

      await page.click('.start-form[data-module="Pravel"]');
      await page.locator(win(DEMO)).waitFor();
      await startPageShown(page, false);
    },
  },
  {
    name: "a form that does not open says why on the status line and the start page stays",
    async run(check) {
      const { page } = await openDesktop(check);
      await page.click(`${win("Example")} .close-box`);
      await startPageShown(page, true);
      const status = await page.evaluate(async () => {
        const res = await fetch("/input", {
          method: "POST",
          headers: { "Content-Type": "application/json", "X-Quen-Token": pageTicket() },
          body: JSON.stringify({ kind: "open", module: "Nowhere" }),
        });
        return res.status;
        // The page's own tab ticket, which its script's address carries.
        function pageTicket() {
          return new URL(document.querySelector("script[type=module]").src).searchParams.get("token");
        }
      });
      assert(status === 204, `the open message was answered ${status}`);
      await waitUntil(page, "the failure on the status line", () =>
        /^Cannot open "Nowhere": there is no form/.test(document.querySelector("[data-status]").textContent));
      await startPageShown(page, true);
    },
  },
  {
    name: "the forms button shows the start page over open forms; each frame shows its own title boxes",
    designs: {
      Plain: { title: "Plain", window: { x: 6000, y: 300, frame: "dialog", titleBar: true }, page: { w: 3000, h: 1500 } },
      Bare: { title: "Bare", window: { x: 6000, y: 3000, frame: "dialog", titleBar: false }, page: { w: 3000, h: 1500 } },
    },
    async run(check) {
      const { page } = await openDesktop(check);
      for (const module of ["Plain", "Bare"]) {
        await page.click("[data-forms-button]");
        await startPageShown(page, true);
        await page.click(`.start-form[data-module="${module}"]`);
        await page.locator(win(module)).waitFor();
        await startPageShown(page, false);
      }
      const cases = [
        // title, control-menu box, close box
        ["Example", true, true],
        ["Plain", false, true],
        ["Bare", false, false],
      ];
      for (const [title, menu, close] of cases) {
        assert((await visible(page, `${win(title)} .control-menu-box`)) === menu, `${title}: control-menu box shown is not ${menu}`);
        assert((await visible(page, `${win(title)} .close-box`)) === close, `${title}: close box shown is not ${close}`);
      }
      await page.click("[data-forms-button]");
      await startPageShown(page, true);
      await page.click("[data-forms-button]");
      await startPageShown(page, false);
      await page.click(`${win("Plain")} .close-box`);
      await waitUntil(page, "Plain closed", (s) => !document.querySelector(s), win("Plain"));
      await startPageShown(page, false);
    },
  },
  {
    name: "each record bar of the demonstration stands at its design place at open and comes over the record a move arrives at",
    module: "Pravel",
    async run(check) {
      const { page } = await openDesktop(check, { title: DEMO });
      // Each bar's top less its frame's first and second records' tops, in pixels at 100%.
      const bars = () =>
        page.$$eval('[data-name="RecordBar"]', (els) =>
          // Only the bars drawn in their boxes: one being drawn again is left for the next look.
          els.filter((bar) => bar.parentElement?.querySelector(":scope > [data-kind=tableFrame]")).map((bar) => {
            const frame = bar.parentElement.querySelector(":scope > [data-kind=tableFrame]");
            const records = [...frame.querySelectorAll("[data-kind=record]")].map((r) => r.getBoundingClientRect().top).sort((a, b) => a - b);
            const top = bar.getBoundingClientRect().top;
            return { box: bar.parentElement.dataset.name, hidden: bar.hidden, fromFirst: top - records[0], fromSecond: top - records[1] };
          }),
        );
      const atOpen = await bars();
      assert(atOpen.length === 2, `the demonstration draws ${atOpen.length} record bars`);
      // fr's bar lies 900 twips below its first record, mybox's on it, as the design puts them.
      const designed = { fr: 60, mybox: 0 };
      for (const b of atOpen) {
        assert(!b.hidden, `the record bar in ${b.box} is hidden at open`);
        assert(Math.abs(b.fromFirst - designed[b.box]) < 0.5, `the record bar in ${b.box} stands ${b.fromFirst} pixels below its first record`);
      }
      await page.locator('[data-name="fr"] [data-name="a"]').first().click();
      await page.keyboard.press("ArrowDown");
      for (let i = 0; i < 100; i++) {
        // A hidden bar is not drawn at all until it settles.
        const fr = (await bars()).find((b) => b.box === "fr");
        if (fr && !fr.hidden && Math.abs(fr.fromSecond) < 0.5) return;
        await page.waitForTimeout(20);
      }
      throw new Error(`fr's record bar did not come over its second record: ${JSON.stringify(await bars())}`);
    },
  },
  {
    name: "a window dragged by its title bar stays where it is dropped, and the host has it there",
    async run(check) {
      const { page, sent, context } = await openDesktop(check);
      const before = await page.locator(win("Example")).boundingBox();
      const bar = await page.locator(`${win("Example")} .caption`).boundingBox();
      await page.mouse.move(bar.x + 20, bar.y + 5);
      await page.mouse.down();
      await page.mouse.move(bar.x + 70, bar.y + 35, { steps: 4 });
      await page.mouse.up();
      for (let i = 0; i < 50 && !sent.some((m) => m.kind === "place"); i++) await page.waitForTimeout(20);
      const place = sent.find((m) => m.kind === "place");
      const want = { kind: "place", title: "Example", x: (before.x + 50) * 15, y: (before.y + 30) * 15 };
      assert(JSON.stringify(place) === JSON.stringify(want), `sent ${JSON.stringify(place)}, not ${JSON.stringify(want)}`);
      assert(!sent.some((m) => m.kind === "down"), "the title bar's press reached the form as a press");
      const snapshot = await currentSnapshot(check.server, context);
      const form = snapshot.forms.find((f) => f.title === "Example");
      assert(form.x === want.x && form.y === want.y, `the host has the window at ${form.x} ${form.y}`);
      const after = await page.locator(win("Example")).boundingBox();
      assert(after.x === before.x + 50 && after.y === before.y + 30, `the window stands at ${after.x} ${after.y}`);
    },
  },
];
