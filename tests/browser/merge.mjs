// Two people at two quen serve processes over one table file edit two fields of one record.
// A write from outside Quen takes the first one's lock away, so the second one can post over
// the first one's edit; the first one's post then finds the record changed and shows the merge
// dialog, which keeps both edits. The dialog is answered as the page's other dialogs are, and
// its pictures are left in artifacts/merge-dialog.png, merge-dialog-asked.png and
// merge-delete.png to look at. A record the second one deletes under the first one's edit
// leaves the first one's values to add as a new record (artifacts/record-deleted.png).
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { audit } from "./audit.mjs";
import { assert, openDesktop, waitUntil } from "./desktop.mjs";
import { buildDir, startServe } from "./serve.mjs";
import { colours, sqlite } from "./shared-table.mjs";

const artifacts = new URL("./artifacts/", import.meta.url);

// Clicks the first record's field, starts editing and types over its value.
async function edit(page, field, text) {
  const first = await page.locator(`[data-name="${field}"]`).first().boundingBox();
  await page.mouse.click(first.x + first.width / 2, first.y + first.height / 2);
  await page.keyboard.press("F9");
  await page.keyboard.press("Control+a");
  await page.keyboard.type(text);
  await waitUntil(page, `${field} showing ${text}`, ([f, t]) => [...document.querySelectorAll(`[data-name="${f}"] .value`)].some((e) => e.textContent === t), [field, text]);
}

const dialog = "[data-dialog=merge]";

// The colours as a single-record form: a frame that shows one record at a time.
const oneRecord = structuredClone(colours);
oneRecord.page.children[0].h = 300;

// Two servers over a fresh copy of the shipped colours, each person at one of them.
function twoPeople(design = colours) {
  let folder = null;
  return {
    module: "Colours",
    designs: { Colours: design },
    before() {
      folder = mkdtempSync(join(tmpdir(), "quen-merge-"));
      copyFileSync(join(buildDir(), "quen-data", "TABTEXT.db"), join(folder, "TABTEXT.db"));
      this.serveArgs = ["--alias", `Data=${folder}`];
    },
    async people(check, run) {
      const other = await startServe("Colours", this.designs, null, this.serveArgs);
      try {
        const ann = await openDesktop(check, { title: "Colours" });
        const bob = await openDesktop({ ...check, server: other }, { title: "Colours" });
        await run(ann.page, bob.page, join(folder, "TABTEXT.db"));
      } finally {
        const { code, signal } = await other.stop();
        rmSync(folder, { recursive: true, force: true });
        if (code !== 0) throw new Error(`the second quen serve ended with ${signal ?? code} on SIGTERM`);
      }
    },
  };
}

const firstRecord = (file) => sqlite(file, "SELECT TextLabel || '|' || Text FROM data ORDER BY TabName LIMIT 1");

// Waits until the first record of the file matches, as the other server posts it.
async function recordBecomes(file, test, what) {
  for (let tries = 0; tries < 100; ++tries) {
    if (test(firstRecord(file))) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`the record never held ${what}: it holds ${firstRecord(file)}`);
}

// Ann edits the first record; Bob, the lock taken away from outside, deletes it; Ann's post
// tells her so and shows her values, to copy or add as a new record.
async function deletedUnderEdit(ann, bob, file) {
  const before = firstRecord(file);
  const label = before.split("|")[0];
  await edit(ann, "words", "Sunlit");
  sqlite(file, "DELETE FROM quen_locks");
  const first = await bob.locator('[data-name="words"]').first().boundingBox();
  await bob.mouse.click(first.x + first.width / 2, first.y + first.height / 2);
  await bob.keyboard.press("F9");
  await bob.keyboard.press("Control+Delete");
  await recordBecomes(file, (r) => r !== before, "Bob's delete");
  await ann.keyboard.press("F9");
  const shown = ann.locator("[data-dialog=question]");
  await shown.waitFor();
  const title = await shown.getAttribute("aria-label");
  assert(title === "Record deleted by another user", `the dialog is titled ${title}`);
  const text = await shown.locator(".dialog-text").textContent();
  assert(text.includes("\nTextLabel: " + label + "\n") && text.endsWith("\nText: Sunlit"), `the dialog says ${JSON.stringify(text)}`);
  return { shown, label };
}

export default [
  {
    ...twoPeople(),
    name: "a post over a record another person deleted keeps the values typed: the dialog lists them and adds them as a new record",
    async run(check) {
      await this.people(check, async (ann, bob, file) => {
        const { shown, label } = await deletedUnderEdit(ann, bob, file);
        mkdirSync(artifacts, { recursive: true });
        await shown.screenshot({ path: new URL("record-deleted.png", artifacts).pathname });
        await audit(ann, "the deleted record's dialog");
        await ann.getByRole("button", { name: "Yes" }).click();
        await shown.waitFor({ state: "detached" });
        await recordBecomes(file, (r) => r === `${label}|Sunlit`, "Ann's values as a new record");
        await waitUntil(ann, "Ann's record shown, editing ended", (l) => [...document.querySelectorAll('[data-name="label"] .value')].some((e) => e.textContent === l), label);
      });
    },
  },
  {
    ...twoPeople(oneRecord),
    name: "on a single-record form, a post over a record another person deleted asks, and No drops the values and shows the next record",
    async run(check) {
      await this.people(check, async (ann, bob, file) => {
        const { shown, label } = await deletedUnderEdit(ann, bob, file);
        await ann.keyboard.press("Escape");
        await shown.waitFor({ state: "detached" });
        const next = firstRecord(file).split("|")[0];
        assert(next !== label, `the record ${label} came back`);
        await waitUntil(ann, "the next record shown", (l) => document.querySelector('[data-name="label"] .value')?.textContent === l, next);
      });
    },
  },
  {
    ...twoPeople(),
    name: "a post over another person's edit of another field shows the merge dialog, and both edits end in the record",
    async run(check) {
      await this.people(check, async (ann, bob, file) => {
        await edit(ann, "words", "Sunlit");
        sqlite(file, "DELETE FROM quen_locks"); // the lock bypassed from outside
        await edit(bob, "label", "Bright");
        await bob.keyboard.press("F9");
        await recordBecomes(file, (r) => r.startsWith("Bright|"), "Bob's post");

        await ann.keyboard.press("F9");
        const shown = ann.locator(dialog);
        await shown.waitFor();
        const rows = await ann.$$eval(`${dialog} .merge-field`, (rs) => rs.map((r) => [r.dataset.field, r.dataset.side, r.querySelector(".merge-result").textContent]));
        const side = Object.fromEntries(rows.map(([f, s, v]) => [f, `${s} ${v}`]));
        assert(side.Text === "mine Sunlit" && side.TextLabel === "stored Bright", `the merge shows ${JSON.stringify(rows)}`);
        // The default button has the focus, as nothing is to be asked.
        assert(await ann.evaluate(() => document.activeElement?.dataset.answer === "post"), "the focus is not on Post");
        mkdirSync(artifacts, { recursive: true });
        await shown.screenshot({ path: new URL("merge-dialog.png", artifacts).pathname });
        await audit(ann, "the merge dialog");

        await ann.keyboard.press("Enter");
        await shown.waitFor({ state: "detached" });
        await waitUntil(ann, "both edits shown", () => [...document.querySelectorAll('[data-name="label"] .value')].some((e) => e.textContent === "Bright"));
        // The page shows the merged values before the merge's post commits: wait for the file.
        await recordBecomes(file, (r) => r === "Bright|Sunlit", "both edits");
      });
    },
  },
  {
    ...twoPeople(),
    name: "a field both changed is answered in the merge dialog with Tab, Space, typing and Enter; Escape cancels",
    async run(check) {
      await this.people(check, async (ann, bob, file) => {
        await edit(ann, "words", "Sunlit");
        sqlite(file, "DELETE FROM quen_locks");
        await edit(bob, "words", "Shade");
        await bob.keyboard.press("F9");
        await recordBecomes(file, (r) => r.endsWith("|Shade"), "Bob's post");
        await ann.keyboard.press("F9");
        const shown = ann.locator(dialog);
        await shown.waitFor();
        await shown.screenshot({ path: new URL("merge-dialog-asked.png", artifacts).pathname });
        const post = ann.locator(`${dialog} [data-answer=post]`);
        assert((await post.getAttribute("aria-disabled")) === "true", "Post is offered before the field is answered");
        // The focus starts on the first answer, Keep mine; Tab goes on to Take stored.
        const focused = () => ann.evaluate(() => document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent);
        assert((await focused()) === "Keep mine Text", `the focus is on ${await focused()}`);
        await ann.keyboard.press("Enter"); // nothing to post yet
        await ann.keyboard.press("Tab");
        assert((await focused()) === "Take stored Text", `Tab went to ${await focused()}`);
        await ann.keyboard.press("Space");
        await waitUntil(ann, "the stored value taken", (d) => document.querySelector(`${d} .merge-edit`)?.value === "Shade", dialog);
        // Typed there, the value is the merge's own.
        await ann.keyboard.press("Shift+Tab");
        await ann.keyboard.press("Shift+Tab");
        assert((await ann.evaluate(() => document.activeElement?.className)) === "merge-edit", "Shift+Tab did not reach the value");
        await ann.keyboard.press("Control+a");
        await ann.keyboard.type("Sunlit shade");
        await waitUntil(ann, "the edit taken", (d) => document.querySelector(`${d} [data-field="Text"]`)?.dataset.side === "edited", dialog);
        await ann.keyboard.press("Enter");
        await shown.waitFor({ state: "detached" });
        await recordBecomes(file, (r) => r.endsWith("|Sunlit shade"), "the merge");

        // Asked again and cancelled: the record stays as stored.
        await edit(ann, "words", "Dusk");
        sqlite(file, "UPDATE data SET Text = 'Dawn' WHERE TabName = (SELECT min(TabName) FROM data)");
        await ann.keyboard.press("F9");
        await shown.waitFor();
        await ann.keyboard.press("Escape");
        await shown.waitFor({ state: "detached" });
        assert(firstRecord(file).endsWith("|Dawn"), `the record holds ${firstRecord(file)}`);
      });
    },
  },
  {
    ...twoPeople(),
    name: "a delete of a record changed since the person came to it asks whether to delete it as it now stands",
    async run(check) {
      await this.people(check, async (ann, _bob, file) => {
        const first = await ann.locator('[data-name="words"]').first().boundingBox();
        await ann.mouse.click(first.x + first.width / 2, first.y + first.height / 2);
        await ann.keyboard.press("F9");
        sqlite(file, "UPDATE data SET Text = 'Dawn' WHERE TabName = (SELECT min(TabName) FROM data)");
        const before = sqlite(file, "SELECT count(*) FROM data");
        await ann.keyboard.press("Control+Delete");
        const shown = ann.locator(dialog);
        await shown.waitFor();
        const title = await ann.getByRole("dialog").getAttribute("aria-label");
        assert(title === "Delete the changed record?", `the dialog is titled ${title}`);
        const text = await ann.$eval(`${dialog} [data-field="Text"]`, (r) => [...r.children].map((c) => c.textContent));
        assert(text[1] !== "Dawn" && text[2] === "Dawn", `the Text row shows ${JSON.stringify(text)}`);
        assert((await ann.evaluate(() => document.activeElement?.textContent)) === "Delete", "the focus is not on Delete");
        await shown.screenshot({ path: new URL("merge-delete.png", artifacts).pathname });
        await audit(ann, "the delete's merge dialog");
        await ann.keyboard.press("Enter");
        await shown.waitFor({ state: "detached" });
        // The dialog goes as it is answered, a moment before the delete commits.
        let after;
        for (let tries = 0; tries < 100; ++tries) {
          after = sqlite(file, "SELECT count(*) FROM data");
          if (Number(after) === Number(before) - 1) break;
          await new Promise((resolve) => setTimeout(resolve, 50));
        }
        assert(Number(after) === Number(before) - 1, `${before} records before the delete, ${after} after`);
      });
    },
  },
];
