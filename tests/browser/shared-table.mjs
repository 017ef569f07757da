// The colours table in a frame of three fields, and SQL on its table file as another program
// runs it (no lock, no notice): what the checks of people changing one record share.
import { spawnSync } from "node:child_process";

export const colours = {
  title: "Colours",
  page: {
    w: 7000, h: 3000, children: [
      {
        type: "tableFrame", name: "frame", table: ":Data:TABTEXT", x: 100, y: 100, w: 6400, h: 1100, children: [
          {
            type: "record", name: "TheRecord", x: 0, y: 0, w: 6400, h: 220, children: [
              { type: "field", name: "tab", field: "TabName", x: 60, y: 20, w: 1200, h: 180 },
              { type: "field", name: "label", field: "TextLabel", x: 1300, y: 20, w: 1800, h: 180 },
              { type: "field", name: "words", field: "Text", x: 3200, y: 20, w: 3100, h: 180 },
            ],
          },
        ],
      },
    ],
  },
};

export function sqlite(file, sql) {
  const run = spawnSync("sqlite3", [file, sql], { encoding: "utf8" });
  if (run.status !== 0) throw new Error(`sqlite3 failed: ${run.stderr}`);
  return run.stdout.trim();
}
