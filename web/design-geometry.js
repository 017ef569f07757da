// The arithmetic of design mode, on rectangles in twips ({x, y, w, h}): snapping a move or
// a resize to the grid and to siblings' edges and centres, aligning, distributing and
// sizing alike. Nothing here reads the page.

// A line runs from (x, y) by (w, h), either way; its rectangle is the one it spans.
export function spanOf(o) {
  return { x: Math.min(o.x, o.x + o.w), y: Math.min(o.y, o.y + o.h), w: Math.abs(o.w), h: Math.abs(o.h) };
}

export function bounds(rects) {
  const x = Math.min(...rects.map((r) => r.x));
  const y = Math.min(...rects.map((r) => r.y));
  const right = Math.max(...rects.map((r) => r.x + r.w));
  const bottom = Math.max(...rects.map((r) => r.y + r.h));
  return { x, y, w: right - x, h: bottom - y };
}

const AXES = {
  x: { at: "x", size: "w", cross: "y", crossSize: "h" },
  y: { at: "y", size: "h", cross: "x", crossSize: "w" },
};

// The three lines of r along an axis: its near edge, its centre and its far edge.
function linesOf(r, axis) {
  const { at, size } = AXES[axis];
  return [r[at], r[at] + Math.round(r[size] / 2), r[at] + r[size]];
}

// The nearest meeting of one of `moving`'s lines (offset by d) with a sibling's, within
// tolerance: the correction to d and the guide to draw, or null.
function nearestSibling(lines, d, siblings, axis, tolerance, moving) {
  let best = null;
  for (const s of siblings)
    for (const to of linesOf(s, axis))
      for (const from of lines) {
        const shift = to - (from + d);
        if (Math.abs(shift) <= tolerance && (!best || Math.abs(shift) < Math.abs(best.shift))) best = { shift, at: to, sibling: s };
      }
  if (!best) return null;
  const { cross, crossSize } = AXES[axis];
  const a = Math.min(best.sibling[cross], moving[cross]);
  const b = Math.max(best.sibling[cross] + best.sibling[crossSize], moving[cross] + moving[crossSize]);
  return { shift: best.shift, guide: { axis, at: best.at, from: a, to: b } };
}

// How far a move by (dx, dy) goes once snapped. moving: the selection's bounds; anchor: the
// near corner that lands on the grid, in its container's coordinates; siblings: the rects
// the edges snap to; tolerance in twips. Returns {dx, dy, guides}.
export function snapMove(moving, dx, dy, { grid, anchor, siblings, tolerance, snap }) {
  if (!snap) return { dx, dy, guides: [] };
  const guides = [];
  const result = { dx, dy, guides };
  for (const [axis, key] of [["x", "dx"], ["y", "dy"]]) {
    const moved = { ...moving, [AXES[axis].at]: moving[AXES[axis].at] + result[key] };
    const hit = nearestSibling(linesOf(moving, axis), result[key], siblings, axis, tolerance, moved);
    if (hit) {
      result[key] += hit.shift;
      guides.push(hit.guide);
    } else if (grid > 0) {
      const at = anchor[axis] + result[key];
      result[key] += Math.round(at / grid) * grid - at;
    }
  }
  return result;
}

// The handles, by the edges each one moves.
export const HANDLES = {
  nw: { x: -1, y: -1 }, n: { x: 0, y: -1 }, ne: { x: 1, y: -1 }, e: { x: 1, y: 0 },
  se: { x: 1, y: 1 }, s: { x: 0, y: 1 }, sw: { x: -1, y: 1 }, w: { x: -1, y: 0 },
};

// The smallest size a resize leaves: one grid step, or a twip without snapping.
const smallest = (grid, snap) => (snap && grid > 0 ? grid : 1);

// r resized by dragging handle by (dx, dy), its moving edges snapped as a move's are; origin
// is its container's corner, for the grid. Returns {rect, guides}.
export function snapResize(r, handle, dx, dy, { grid, origin, siblings, tolerance, snap }) {
  const pull = HANDLES[handle];
  const guides = [];
  const edges = { left: r.x, top: r.y, right: r.x + r.w, bottom: r.y + r.h };
  for (const [axis, d, near, far, o] of [["x", dx, "left", "right", origin.x], ["y", dy, "top", "bottom", origin.y]]) {
    const side = pull[axis];
    if (!side) continue;
    const edge = side < 0 ? near : far;
    let at = edges[edge] + d;
    if (snap) {
      const lines = siblings.flatMap((s) => linesOf(s, axis));
      const close = lines.filter((l) => Math.abs(l - at) <= tolerance).sort((a, b) => Math.abs(a - at) - Math.abs(b - at))[0];
      if (close !== undefined) {
        at = close;
        guides.push({ axis, at, from: -1e9, to: 1e9 });
      } else if (grid > 0) at = o + Math.round((at - o) / grid) * grid;
    }
    const least = smallest(grid, snap);
    edges[edge] = side < 0 ? Math.min(at, edges[far] - least) : Math.max(at, edges[near] + least);
  }
  const rect = { x: edges.left, y: edges.top, w: edges.right - edges.left, h: edges.bottom - edges.top };
  // A guide runs across both the resized rectangle and what it met.
  for (const g of guides) {
    const { cross, crossSize } = AXES[g.axis];
    const met = siblings.filter((s) => linesOf(s, g.axis).includes(g.at));
    const spans = [rect, ...met];
    g.from = Math.min(...spans.map((s) => s[cross]));
    g.to = Math.max(...spans.map((s) => s[cross] + s[crossSize]));
  }
  return { rect, guides };
}

// rects aligned by one of their edges or centres, to the selection's bounds.
export function align(rects, how) {
  const b = bounds(rects);
  const place = {
    left: (r) => ({ x: b.x }),
    right: (r) => ({ x: b.x + b.w - r.w }),
    top: (r) => ({ y: b.y }),
    bottom: (r) => ({ y: b.y + b.h - r.h }),
    centerX: (r) => ({ x: b.x + Math.round((b.w - r.w) / 2) }),
    centerY: (r) => ({ y: b.y + Math.round((b.h - r.h) / 2) }),
  }[how];
  if (!place) throw new Error(`no alignment called ${how}`);
  return rects.map((r) => ({ ...r, ...place(r) }));
}

// rects (three or more) spread along the axis with equal gaps between them; the first and
// the last stay. Returned in the order given.
export function distribute(rects, axis) {
  if (rects.length < 3) return rects.map((r) => ({ ...r }));
  const { at, size } = AXES[axis];
  const order = rects.map((r, i) => i).sort((a, b) => rects[a][at] - rects[b][at]);
  const first = rects[order[0]];
  const last = rects[order[order.length - 1]];
  const total = order.reduce((sum, i) => sum + rects[i][size], 0);
  const gap = (last[at] + last[size] - first[at] - total) / (rects.length - 1);
  const out = rects.map((r) => ({ ...r }));
  let pos = first[at];
  order.forEach((i, k) => {
    if (k > 0 && k < order.length - 1) out[i][at] = Math.round(pos);
    pos += rects[i][size] + gap;
  });
  return out;
}

// rects given the width or height ("w" or "h") of the first of them.
export function sameSize(rects, key) {
  return rects.map((r) => ({ ...r, [key]: rects[0][key] }));
}
