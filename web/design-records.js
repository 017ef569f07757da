// A designed form as the page reads it from a snapshot: its objects by id, their
// containers and children in design order, the design record each carries, and the edits
// that give objects new rectangles. Snapshot rectangles are absolute screen twips; design
// records hold places relative to the container, so an edit adds the move to the record.
const { spanOf } = await import(`./design-geometry.js${new URL(import.meta.url).search}`);

// The kinds an object can be dropped into, keeping its place on screen.
const HOLDERS = new Set(["page", "box", "record", "header"]);

// The objects of the design: the page and what it holds. The host sends the form's own
// object above the page, which is no part of the design and so is never picked, moved or
// inspected.
function designObjects(objects) {
  const all = new Map(objects.map((o) => [o.id, o]));
  const page = objects.find((o) => o.kind === "page") ?? objects.find((o) => !all.has(o.parent));
  const inPage = (o) => {
    for (let at = o; at; at = all.get(at.parent)) if (at === page) return true;
    return false;
  };
  return page ? objects.filter(inPage) : [];
}

export function readForm(form) {
  const objects = designObjects(form.objects);
  const byId = new Map(objects.map((o) => [o.id, o]));
  const children = new Map(objects.map((o) => [o.id, []]));
  for (const o of objects) children.get(o.parent)?.push(o);
  const page = objects.find((o) => !byId.has(o.parent)) ?? null;
  // What Tab stops at when the form runs, as the host asks it of the design.
  const stops = new Set(form.design?.tabStops ?? []);
  const isStop = (o) => stops.has(o.id);
  const model = {
    form,
    page,
    // What stays while the form is designed comes in entries of its own, sent once.
    design: form.design && { palette: form.designPalette, tables: form.designTables, ...form.design },
    get: (id) => byId.get(id),
    has: (id) => byId.has(id),
    parentOf: (o) => byId.get(o.parent) ?? null,
    childrenOf: (o) => children.get(o.id) ?? [],
    // Every object but the page, in design order (a container before what it holds).
    walk: () => objects.filter((o) => o !== page),
    ancestors(o) {
      const out = [];
      for (let p = byId.get(o.parent); p; p = byId.get(p.parent)) out.push(p);
      return out;
    },
    // The object drawn at an absolute point: the last in paint order whose rectangle and
    // every container's hold the point (a container clips what it holds).
    at(p, skip = () => false) {
      for (let i = objects.length - 1; i >= 0; i--) {
        const o = objects[i];
        if (skip(o) || !contains(o, p)) continue;
        if (model.ancestors(o).every((a) => contains(a, p))) return o;
      }
      return null;
    },
    // The innermost object that can take a drop at p, leaving out the moved objects and
    // what they hold.
    holderAt(p, moved) {
      const skip = (o) => !HOLDERS.has(o.kind) || moved.some((m) => m === o || model.ancestors(o).includes(m));
      return model.at(p, skip) ?? page;
    },
    // The selected objects that no other selected object holds: what a move or a copy takes.
    roots(ids) {
      const set = new Set(ids);
      return ids.map((id) => byId.get(id)).filter((o) => o && !model.ancestors(o).some((a) => set.has(a.id)));
    },
    // The design record of o with its children's, as add takes it.
    record(o) {
      const kids = model.childrenOf(o);
      const own = { ...(o.design ?? {}) };
      delete own.children;
      return kids.length ? { ...own, children: kids.map((k) => model.record(k)) } : own;
    },
    // A path of names from the page, which finds an object again when its id changed.
    pathOf(o) {
      return [...model.ancestors(o).reverse(), o].map((a) => a.name).join("\u0000");
    },
    byPath(path) {
      return objects.find((o) => model.pathOf(o) === path) ?? null;
    },
    // The children of container c in the order Tab visits them: those the form's design
    // entry names by ids, or else its own design by names (names ignore case), first; the
    // others follow in design order.
    tabOrdered(c) {
      const kids = model.childrenOf(c);
      const ids = form.design?.tabOrder?.[c.id];
      const order = Array.isArray(ids) ? ids : c.design?.tabOrder;
      if (!Array.isArray(order)) return kids;
      const key = Array.isArray(ids) ? (o) => o.id : (o) => String(o.name).toLowerCase();
      const rank = new Map(order.map((k, i) => [Array.isArray(ids) ? k : String(k).toLowerCase(), i]));
      const at = (o) => rank.get(key(o)) ?? order.length + kids.indexOf(o);
      return kids.slice().sort((a, b) => at(a) - at(b));
    },
    // The Tab stops of container c itself, in its order.
    tabStops: (c) => model.tabOrdered(c).filter(isStop),
    // Every Tab stop of the form in the order its Tab follows: each container's children in
    // the order orderOf(c) gives (by default its own), a stop taken whole, any other object
    // searched for the stops it holds.
    tabSequence(orderOf = model.tabOrdered) {
      const out = [];
      const walk = (c) => {
        for (const o of orderOf(c)) isStop(o) ? out.push(o) : walk(o);
      };
      if (page) walk(page);
      return out;
    },
    isHolder: (o) => HOLDERS.has(o.kind),
    isStop,
    // The Tab stop a press on o is for: o, or the stop that holds it (a drop-down's list is
    // part of its field, not a stop of its own).
    stopOf: (o) => [o, ...model.ancestors(o)].find(isStop) ?? null,
  };
  return model;
}

function contains(o, p) {
  const r = spanOf(o);
  return p.x >= r.x && p.y >= r.y && p.x < r.x + Math.max(r.w, 1) && p.y < r.y + Math.max(r.h, 1);
}

// The set edits that take each object from one rectangle to another (only the keys that
// change), both as drawn: a line's the one it spans.
export function placeEdits(changes) {
  const edits = [];
  for (const { object: o, from, to } of changes) {
    const d = o.design ?? {};
    for (const key of ["x", "y", "w", "h"]) {
      const shift = to[key] - from[key];
      if (shift) edits.push({ do: "set", id: o.id, key, value: (d[key] ?? 0) + shift });
    }
  }
  return edits;
}
