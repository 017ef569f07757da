// The arithmetic of design mode, by cases: snapping a move and a resize to the grid and to
// siblings' lines, aligning, distributing and sizing alike. Runs in node; needs no page.
import { align, distribute, sameSize, snapMove, snapResize } from "../../web/design-geometry.js";
import { assert } from "./desktop.mjs";

const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const near = { grid: 15, anchor: { x: 100, y: 100 }, siblings: [{ x: 1000, y: 0, w: 600, h: 300 }], tolerance: 90, snap: true };
const moving = { x: 100, y: 100, w: 300, h: 300 };

const moves = [
  // name, dx, dy, options, expected {dx, dy}, guides expected
  ["onto the grid", 22, 8, { ...near, siblings: [] }, { dx: 20, dy: 5 }, 0],
  ["right edge meets a sibling's left edge, top its centre", 560, 0, near, { dx: 600, dy: 50 }, 2],
  ["no snapping moves by the twip", 22, 8, { ...near, snap: false }, { dx: 22, dy: 8 }, 0],
];

const resizes = [
  // name, handle, dx, dy, options, expected rect
  ["the east edge onto the grid", "e", 22, 0, { ...near, siblings: [], origin: { x: 0, y: 0 } }, { x: 100, y: 100, w: 320, h: 300 }],
  ["the south-east corner meets a sibling's left edge, its bottom the grid", "se", 580, 0, { ...near, origin: { x: 0, y: 0 } }, { x: 100, y: 100, w: 900, h: 305 }],
  ["the west edge stops a grid step short of the east", "w", 1000, 0, { ...near, siblings: [], origin: { x: 0, y: 0 } }, { x: 385, y: 100, w: 15, h: 300 }],
];

const three = [
  { x: 0, y: 0, w: 100, h: 50 },
  { x: 400, y: 30, w: 200, h: 80 },
  { x: 1000, y: 90, w: 100, h: 20 },
];

export default [
  {
    name: "design arithmetic: moves and resizes snap to the grid and to siblings; aligning, distributing and sizing",
    async run() {
      for (const [name, dx, dy, options, want, guides] of moves) {
        const got = snapMove(moving, dx, dy, options);
        assert(got.dx === want.dx && got.dy === want.dy && got.guides.length === guides, `${name}: ${JSON.stringify(got)}`);
      }
      for (const [name, handle, dx, dy, options, want] of resizes) {
        const got = snapResize(moving, handle, dx, dy, options).rect;
        assert(same(got, want), `${name}: ${JSON.stringify(got)}`);
      }
      const table = [
        ["align left", align(three, "left").map((r) => r.x), [0, 0, 0]],
        ["align right", align(three, "right").map((r) => r.x), [1000, 900, 1000]],
        ["align centres across", align(three, "centerX").map((r) => r.x), [500, 450, 500]],
        ["align bottom", align(three, "bottom").map((r) => r.y), [60, 30, 90]],
        ["distribute across", distribute(three, "x").map((r) => r.x), [0, 450, 1000]],
        ["distribute two leaves them", distribute(three.slice(0, 2), "x").map((r) => r.x), [0, 400]],
        ["same width", sameSize(three, "w").map((r) => r.w), [100, 100, 100]],
      ];
      for (const [name, got, want] of table) assert(same(got, want), `${name}: ${JSON.stringify(got)}`);
    },
  },
];
