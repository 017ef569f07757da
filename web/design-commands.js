// What a designer does to the selection, each one edit message (one step of undo): nudge,
// align, distribute, size alike, restack, group, delete, copy, cut, paste and duplicate.
// d is the form's designer: its model, selection and edit channel.
const search = new URL(import.meta.url).search;
const { align, distribute, sameSize, spanOf } = await import(`./design-geometry.js${search}`);
const { placeEdits } = await import(`./design-records.js${search}`);

// How far a duplicate or a paste beside its original lands from it.
const PASTE_OFFSET = 150;

const movable = (d) => {
  const m = d.model();
  return m.roots(d.selection()).filter((o) => o !== m.page);
};

function reshape(d, fn, least = 2) {
  const objects = movable(d);
  if (objects.length < least) return d.say(`Select ${least} or more objects first.`);
  const from = objects.map(spanOf);
  const to = fn(from);
  d.edit(placeEdits(objects.map((object, i) => ({ object, from: from[i], to: to[i] }))));
}

export const nudge = (d, dx, dy) => reshape(d, (rs) => rs.map((r) => ({ ...r, x: r.x + dx, y: r.y + dy })), 1);
export const alignTo = (d, how) => reshape(d, (rs) => align(rs, how));
export const spread = (d, axis) => reshape(d, (rs) => distribute(rs, axis), 3);
export const sizeAlike = (d, key) => reshape(d, (rs) => sameSize(rs, key));

// Front puts each selected object last among its siblings (on top), back first.
export function restack(d, front) {
  const m = d.model();
  const objects = movable(d);
  if (!objects.length) return d.say("Select an object first.");
  const edits = [];
  const order = front ? objects : objects.slice().reverse();
  for (const o of order) edits.push({ do: "restack", id: o.id, index: front ? m.childrenOf(m.parentOf(o)).length - 1 : 0 });
  d.edit(edits);
}

export function group(d) {
  const objects = movable(d);
  if (!objects.length) return d.say("Select the objects to group first.");
  if (new Set(objects.map((o) => o.parent)).size > 1) return d.say("Only objects in one container group together.");
  d.expectNew();
  d.edit([{ do: "group", ids: objects.map((o) => o.id) }]);
}

export function remove(d) {
  const objects = movable(d);
  if (!objects.length) return;
  if (d.edit(objects.map((o) => ({ do: "delete", id: o.id })))) d.select([]);
}

// The page's clipboard: design records with the container they came from.
let clipboard = null;

export function copy(d) {
  const m = d.model();
  const objects = movable(d);
  if (!objects.length) return false;
  clipboard = { from: objects[0].parent, ids: objects.map((o) => o.id), records: objects.map((o) => m.record(o)) };
  return true;
}

export function cut(d) {
  if (copy(d)) remove(d);
}

// Into the selected box (or record, or the page), else beside the primary selection in its
// container (a box just copied takes its copy beside it, not inside); the host makes the
// names unique there.
export function paste(d) {
  if (!clipboard) return d.say("Nothing has been copied.");
  const m = d.model();
  const first = m.get(d.selection()[0]);
  const into = first && m.isHolder(first) && !clipboard.ids.includes(first.id) ? first : (first && m.parentOf(first)) ?? m.page;
  addRecords(d, into, clipboard.records, into.id === clipboard.from ? PASTE_OFFSET : 0);
}

export function duplicate(d) {
  const m = d.model();
  const objects = movable(d);
  if (!objects.length) return;
  const into = m.parentOf(objects[0]);
  addRecords(d, into, objects.filter((o) => o.parent === into.id).map((o) => m.record(o)), PASTE_OFFSET);
}

function addRecords(d, into, records, offset) {
  const m = d.model();
  let index = m.childrenOf(into).length;
  const edits = records.map((r) => ({ do: "add", parent: into.id, index: index++, object: { ...r, x: (r.x ?? 0) + offset, y: (r.y ?? 0) + offset } }));
  d.expectNew();
  d.edit(edits);
}
