// A person reads a record's history from the right-button menu of a table frame and puts an
// old value back: their own post and another program's write show as the record's changes,
// newest first, and the restore is a change of its own. The menu and the question are left in
// artifacts/history-menu.png and history-restore.png to look at.
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { assert, openDesktop, waitUntil } from "./desktop.mjs";
import { buildDir } from "./serve.mjs";
import { colours, sqlite } from "./shared-table.mjs";

const artifacts = new URL("./artifacts/", import.meta.url);

const labelsShown = (page) => page.$$eval('[data-name="label"] .value', (vs) => vs.map((v) => v.textContent));

let folder = null;

export default [
  {
    name: "the right-button History… of a record lists its changes, newest first, and restores an old value",
    module: "Colours",
    designs: { Colours: colours },
    before() {
      folder = mkdtempSync(join(tmpdir(), "quen-history-"));
      copyFileSync(join(buildDir(), "quen-data", "TABTEXT.db"), join(folder, "TABTEXT.db"));
      this.serveArgs = ["--alias", `Data=${folder}`];
    },
    async run(check) {
      try {
        const { page } = await openDesktop(check, { title: "Colours" });
        const file = join(folder, "TABTEXT.db");
        // The person changes the first record's label and posts it.
        const first = await page.locator('[data-name="label"]').first().boundingBox();
        const at = { x: first.x + first.width / 2, y: first.y + first.height / 2 };
        await page.mouse.click(at.x, at.y);
        await page.keyboard.press("F9");
        await page.keyboard.press("Control+a");
        await page.keyboard.type("Honey");
        await page.keyboard.press("F9");
        const stored = () => sqlite(file, "SELECT TextLabel FROM data ORDER BY TabName LIMIT 1");
        for (let i = 0; i < 50 && stored() !== "Honey"; i++) await page.waitForTimeout(100);
        assert(stored() === "Honey", `stored ${stored()}`);
        // Another program writes the words of the same record.
        sqlite(file, "UPDATE data SET Text = 'Written elsewhere' WHERE TabName = (SELECT TabName FROM data ORDER BY TabName LIMIT 1)");

        await page.mouse.click(at.x, at.y, { button: "right" });
        const menu = page.locator("[data-menu]");
        await menu.waitFor();
        const items = await page.locator("[data-menu] [data-item]").allTextContents();
        assert(JSON.stringify(items) === '["Copy","Paste","History…"]', `menu items ${items}`);
        await page.click('[data-item="History…"]');
        await waitUntil(page, "the history listed", () => [...document.querySelectorAll("[data-menu] [data-item]")].some((e) => e.textContent.startsWith("1. ")));
        const lines = await page.locator("[data-menu] [data-item]").allTextContents();
        assert(lines.length === 2, `history ${JSON.stringify(lines)}`);
        assert(/^1\. .*changed outside Quen.*Text .* → Written elsewhere$/.test(lines[0]), `the newest ${lines[0]}`);
        assert(/^2\. \d{4}-\d\d-\d\d \d\d:\d\d:\d\d  .+  changed  TextLabel .+ → Honey$/.test(lines[1]), `the oldest ${lines[1]}`);
        mkdirSync(artifacts, { recursive: true });
        await page.screenshot({ path: new URL("history-menu.png", artifacts).pathname });

        // The person picks their own change and puts the label back.
        await page.click(`[data-item="${lines[1]}"]`);
        const question = page.locator('[data-dialog="question"]');
        await question.waitFor();
        const said = await question.textContent();
        assert(said.includes("Restore") && said.includes("Put back the values this change replaced?"), `the question ${said}`);
        await page.screenshot({ path: new URL("history-restore.png", artifacts).pathname });
        await page.click('[data-dialog] .dialog-button[data-caption="Yes"]');
        await waitUntil(page, "the label restored", () => document.querySelector('[data-name="label"] .value')?.textContent !== "Honey");
        // The label goes back; the other program's words stay.
        const restored = sqlite(file, "SELECT TextLabel || '|' || Text FROM data ORDER BY TabName LIMIT 1");
        assert(!restored.startsWith("Honey|") && restored.endsWith("|Written elsewhere"), `the record after the restore ${restored}`);
        assert((await labelsShown(page))[0] === restored.split("|")[0], `shown ${(await labelsShown(page))[0]}`);
        const actions = sqlite(file, "SELECT group_concat(action, ',') FROM quen_history");
        assert(actions === "post,restore", `history rows ${actions}`);
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
    },
  },
];
