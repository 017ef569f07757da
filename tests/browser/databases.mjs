// Two quen serve processes over one PostgreSQL database, as two machines behind a load
// balancer would be: a record one person edits is locked for the other, and what one posts
// shows in the other's frame without a reload. The database is the test run's server
// (QUEN_TEST_POSTGRES); without one the checks are left out, unless QUEN_REQUIRE_POSTGRES=1.
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { openDesktop, waitUntil } from "./desktop.mjs";
import { buildDir, startServe } from "./serve.mjs";

const database = process.env.QUEN_TEST_POSTGRES ?? "";
if (!database && process.env.QUEN_REQUIRE_POSTGRES === "1")
  throw new Error("QUEN_REQUIRE_POSTGRES=1 but QUEN_TEST_POSTGRES is not set: run under bash scripts/with-postgres");

const table = "BrowserColours";
const fixture = {
  columns: [{ name: "TabName", type: "A10" }, { name: "Text", type: "A40" }],
  key: ["TabName"],
  rows: [["Amber", "Honey held to the light"], ["Azure", "A clear sky at noon"], ["Coral", "Reefs in warm water"]],
};

const colours = {
  title: "Colours",
  page: {
    w: 6000, h: 3000, children: [
      {
        type: "tableFrame", name: "frame", table: `:Shared:${table}`, x: 100, y: 100, w: 5000, h: 1100, children: [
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

const serveArgs = ["--alias", `Shared=${database}`];

// Builds the table afresh in the database, as quen build-data --into does for a person.
function buildTable() {
  const data = mkdtempSync(join(tmpdir(), "quen-shared-data-"));
  try {
    mkdirSync(join(data, "designs"));
    mkdirSync(join(data, "tables"));
    writeFileSync(join(data, "tables", `${table}.json`), JSON.stringify(fixture));
    const built = spawnSync(
      join(buildDir(), "quen"),
      ["build-data", data, join(data, "out"), ...serveArgs, "--into", "Shared"],
      { encoding: "utf8" },
    );
    if (built.status !== 0) throw new Error(`quen build-data failed: ${built.stderr}`);
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
}

const shows = (page, text) =>
  waitUntil(page, `a field showing ${JSON.stringify(text)}`, (t) =>
    [...document.querySelectorAll('[data-name="words"] .value')].some((e) => e.textContent === t), text);

async function editFirst(page, text) {
  const first = await page.locator('[data-name="words"]').first().boundingBox();
  await page.mouse.click(first.x + first.width / 2, first.y + first.height / 2);
  await page.keyboard.press("F9");
  await page.keyboard.press("Control+a");
  await page.keyboard.type(text);
}

const checks = [
  {
    name: "two servers on one database: an edit locked in one is refused in the other, and a post shows in both",
    module: "Colours",
    designs: { Colours: colours },
    serveArgs,
    before: buildTable,
    async run(check) {
      const other = await startServe("Colours", { Colours: colours }, null, serveArgs);
      try {
        const ann = await openDesktop(check, { title: "Colours" });
        const bob = await openDesktop({ ...check, server: other }, { title: "Colours" });
        await shows(bob.page, "Honey held to the light");
        await editFirst(ann.page, "Sunlit");
        await shows(ann.page, "Sunlit");
        // Ann's server holds the record's lock: Bob's server refuses his edit.
        await editFirst(bob.page, "Shade");
        const refused = '[data-dialog] .dialog-text';
        await waitUntil(bob.page, "the locked-record dialog", (s) => document.querySelector(s)?.textContent.includes("is locked"), refused);
        await bob.page.click("[data-dialog] [data-caption]");
        await shows(bob.page, "Honey held to the light");
        await ann.page.keyboard.press("F9"); // posts, and the lock ends
        await shows(bob.page, "Sunlit");
      } finally {
        const { code, signal } = await other.stop();
        if (code !== 0) throw new Error(`the second quen serve ended with ${signal ?? code} on SIGTERM`);
      }
    },
  },
];

export default database ? checks : [];
