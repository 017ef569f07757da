// The selection layer over a designed form's objects: outlines and eight handles on the
// selection, the findings' badges, the Tab order's numbers, and the pointer's gestures on
// the form: a click selects, Shift+click adds or removes, a drag on empty space draws a
// rubber band, a drag moves the selection and a handle resizes. While a drag lasts the page
// draws it alone, moving the drawn objects; the release sends one edit message.
const search = new URL(import.meta.url).search;
const { snapMove, snapResize, bounds, spanOf, HANDLES } = await import(`./design-geometry.js${search}`);
const { placeEdits } = await import(`./design-records.js${search}`);

const TWIPS_PER_PIXEL = 15;
const TITLE_BAR_TWIPS = 330;
const DRAG_PIXELS = 3; // how far the pointer goes before a press becomes a drag
const SNAP_PIXELS = 6; // how near an edge comes before it meets a sibling's
const px = (twips) => `${twips / TWIPS_PER_PIXEL}px`;

const { node } = await import(`./dom.js${new URL(import.meta.url).search}`);

// win: the window's element; d: the designer of the form (its state and its commands);
// pointAt(e): the absolute twips under the pointer; scale(): the zoom.
export function createLayer(win, d, pointAt, scale) {
  const el = node("div", "design-layer");
  el.tabIndex = -1;
  el.setAttribute("aria-label", "Design");
  win.append(el);
  let origin = { x: 0, y: 0 }; // the client area's corner in absolute twips
  let preview = null; // what a drag draws: {moves: Map id → {dx, dy, w, h}, guides, band}
  const restore = new Map(); // the drawn elements' styles a drag changed, to put back

  const local = (r) => ({ left: px(r.x - origin.x), top: px(r.y - origin.y), width: px(r.w), height: px(r.h) });
  const put = (e, r) => Object.assign(e.style, local(r));
  const drawn = (id) => win.querySelector(`.client [data-id="${CSS.escape(id)}"]`);

  function draw() {
    const m = d.model();
    const form = m.form;
    origin = { x: form.x, y: form.y + (form.titleBar ? TITLE_BAR_TWIPS : 0) };
    el.style.top = px(origin.y - form.y);
    el.style.width = px(form.w);
    el.style.height = px(form.h - (origin.y - form.y));
    el.classList.toggle("placing", Boolean(d.armed()));
    el.classList.toggle("read-only", d.readOnly());
    const parts = [];
    // What the design hides is drawn in design mode, hatched so that it reads as hidden.
    for (const o of m.form.objects)
      if (o.hidden) {
        const veil = node("div", "design-hidden");
        put(veil, spanOf(o));
        parts.push(veil);
      }
    for (const id of d.selection()) {
      const o = m.get(id);
      if (!o) continue;
      const move = preview?.moves.get(id);
      const r = move ? move.rect : spanOf(o);
      const frame = node("div", `design-selected${id === d.selection()[0] ? " primary" : ""}`);
      frame.dataset.selected = id;
      put(frame, r);
      if (!d.readOnly() && o !== m.page)
        for (const h of Object.keys(HANDLES)) {
          const handle = node("span", `design-handle handle-${h}`);
          handle.dataset.handle = h;
          handle.dataset.of = id;
          frame.append(handle);
        }
      parts.push(frame);
    }
    // One badge an object, saying each of its findings on hover; an error's is red.
    const found = new Map();
    for (const f of m.design.findings ?? []) if (m.has(f.id) && m.get(f.id) !== m.page) found.set(f.id, [...(found.get(f.id) ?? []), f]);
    for (const [id, fs] of found) {
      const o = m.get(id);
      const grave = fs.some((f) => (f.severity ?? "error") === "error");
      const badge = node("span", `design-badge${grave ? "" : " note"}`, grave ? "!" : "i");
      badge.title = fs.map((f) => f.message).join("\n");
      badge.dataset.finding = id;
      const r = spanOf(o);
      badge.style.left = px(r.x + r.w - origin.x);
      badge.style.top = px(r.y - origin.y);
      parts.push(badge);
    }
    const tab = d.tabOrder();
    if (tab)
      tab.numbered().forEach((o, i) => {
        const number = node("span", `design-tab${tab.set(o) ? " set" : ""}`, String(i + 1));
        number.dataset.tab = o.id;
        number.style.left = px(o.x - origin.x);
        number.style.top = px(o.y - origin.y);
        parts.push(number);
      });
    for (const g of preview?.guides ?? []) {
      const line = node("div", `design-guide guide-${g.axis}`);
      if (g.axis === "x") put(line, { x: g.at, y: g.from, w: 0, h: g.to - g.from });
      else put(line, { x: g.from, y: g.at, w: g.to - g.from, h: 0 });
      parts.push(line);
    }
    if (preview?.band) {
      const band = node("div", "design-band");
      put(band, preview.band);
      parts.push(band);
    }
    el.replaceChildren(...parts);
  }

  // Draws the moved objects where the drag has them, without asking the host. What it set
  // is kept, so that it can be taken back where the host has not drawn the object since.
  function showMoves(moves) {
    for (const [id, { from, rect }] of moves) {
      const e = drawn(id);
      if (!e) continue;
      const was = restore.get(id)?.was ?? { width: e.style.width, height: e.style.height };
      e.style.translate = `${(rect.x - from.x) / TWIPS_PER_PIXEL}px ${(rect.y - from.y) / TWIPS_PER_PIXEL}px`;
      e.style.width = rect.w !== from.w ? px(rect.w) : was.width;
      e.style.height = rect.h !== from.h ? px(rect.h) : was.height;
      restore.set(id, { was, set: e.style.translate });
    }
  }
  function forgetMoves() {
    for (const [id, { was, set }] of restore) {
      const e = drawn(id);
      if (!e) continue;
      // The host's drawing starts the element's style afresh: one still as the drag left it
      // was not drawn again.
      if (e.style.translate !== set) continue;
      e.style.translate = "";
      Object.assign(e.style, was);
    }
    restore.clear();
  }

  const tolerance = () => (SNAP_PIXELS * TWIPS_PER_PIXEL) / scale();
  const gridOf = () => d.model().design.grid ?? 15;

  // A gesture follows the pointer from the press to the release; moves past it go to no one
  // else meanwhile.
  function follow(onMove, onUp) {
    const move = (e) => {
      e.stopPropagation();
      onMove(e);
    };
    const up = (e) => {
      if (e.button !== 0) return;
      e.stopPropagation();
      window.removeEventListener("mousemove", move, true);
      window.removeEventListener("mouseup", up, true);
      onUp(e);
    };
    window.addEventListener("mousemove", move, true);
    window.addEventListener("mouseup", up, true);
  }

  // A press on hit that moves nothing selects hit alone.
  function moveGesture(start, p0, hit) {
    const m = d.model();
    const roots = m.roots(d.selection()).filter((o) => o !== m.page);
    if (!roots.length || d.readOnly()) return follow(() => {}, () => {});
    const froms = new Map(roots.map((o) => [o.id, spanOf(o)]));
    const all = bounds([...froms.values()]);
    const primary = roots[0];
    const container = m.parentOf(primary);
    const moved = new Set(roots.map((o) => o.id));
    const siblings = m.childrenOf(container).filter((o) => !moved.has(o.id) && !m.ancestors(o).some((a) => moved.has(a.id))).map(spanOf);
    if (container !== m.page) siblings.push(spanOf(container));
    const anchor = { x: primary.design?.x ?? 0, y: primary.design?.y ?? 0 };
    let dragging = false;
    let last = { dx: 0, dy: 0 };
    follow(
      (e) => {
        if (!dragging && Math.hypot(e.clientX - start.clientX, e.clientY - start.clientY) < DRAG_PIXELS) return;
        dragging = true;
        const p = pointAt(e);
        // The grid takes the primary object's own corner; siblings' lines take the selection's.
        last = snapMove(all, p.x - p0.x, p.y - p0.y, { grid: gridOf(), anchor, siblings, tolerance: tolerance(), snap: d.snap() });
        const moves = new Map(roots.map((o) => {
          const from = froms.get(o.id);
          return [o.id, { from, rect: { ...from, x: from.x + last.dx, y: from.y + last.dy } }];
        }));
        preview = { moves, guides: last.guides };
        showMoves(moves);
        draw();
        d.showPlace(bounds([...moves.values()].map((v) => v.rect)), container);
      },
      (e) => {
        if (!dragging) {
          d.select([hit.id]);
          return;
        }
        const changes = roots.map((o) => ({ object: o, from: froms.get(o.id), to: preview.moves.get(o.id).rect }));
        const edits = placeEdits(changes);
        // Dropped into another box or a table frame's record: there it goes, in its place.
        const holder = m.holderAt(pointAt(e), roots);
        for (const o of roots)
          if (holder && holder.id !== o.parent) edits.push({ do: "reparent", id: o.id, parent: holder.id, index: m.childrenOf(holder).length });
        preview = { moves: preview.moves, guides: [] };
        draw();
        d.edit(edits, forgetDrag);
      },
    );
  }

  function resizeGesture(start, handle, id) {
    const m = d.model();
    const o = m.get(id);
    const from = spanOf(o);
    const container = m.parentOf(o);
    const siblings = m.childrenOf(container).filter((s) => s !== o).map(spanOf);
    if (container !== m.page) siblings.push(spanOf(container));
    const cornerOfContainer = { x: from.x - (o.design?.x ?? 0), y: from.y - (o.design?.y ?? 0) };
    const p0 = pointAt(start);
    let rect = from;
    follow(
      (e) => {
        const p = pointAt(e);
        const r = snapResize(from, handle, p.x - p0.x, p.y - p0.y, { grid: gridOf(), origin: cornerOfContainer, siblings, tolerance: tolerance(), snap: d.snap() });
        rect = r.rect;
        const moves = new Map([[id, { from, rect }]]);
        preview = { moves, guides: r.guides };
        showMoves(moves);
        draw();
        d.showPlace(rect, container);
      },
      () => {
        preview = preview && { moves: preview.moves, guides: [] };
        draw();
        d.edit(placeEdits([{ object: o, from, to: rect }]), forgetDrag);
      },
    );
  }

  function bandGesture(start, p0, adding) {
    const m = d.model();
    const before = adding ? d.selection() : [];
    follow(
      (e) => {
        const p = pointAt(e);
        preview = { moves: new Map(), guides: [], band: { x: Math.min(p.x, p0.x), y: Math.min(p.y, p0.y), w: Math.abs(p.x - p0.x), h: Math.abs(p.y - p0.y) } };
        draw();
      },
      () => {
        const band = preview?.band;
        preview = null;
        if (!band) return draw();
        const inside = (o) => {
          const r = spanOf(o);
          return r.x >= band.x && r.y >= band.y && r.x + r.w <= band.x + band.w && r.y + r.h <= band.y + band.h;
        };
        const caught = m.walk().filter((o) => inside(o) && !m.ancestors(o).some(inside));
        d.select([...before, ...caught.map((o) => o.id).filter((id) => !before.includes(id))]);
      },
    );
  }

  // The drag's own drawing goes once the host has drawn what it sent, or was refused.
  function forgetDrag() {
    preview = null;
    forgetMoves();
    draw();
  }

  el.addEventListener("mousedown", (e) => {
    e.stopPropagation();
    if (e.button !== 0) return;
    e.preventDefault();
    el.focus({ preventScroll: true });
    d.focusForm();
    const p = pointAt(e);
    const m = d.model();
    const handle = e.target.closest("[data-handle]");
    if (handle) return resizeGesture(e, handle.dataset.handle, handle.dataset.of);
    if (d.armed()) return d.place(p, m.holderAt(p, []));
    const hit = m.at(p);
    const tab = d.tabOrder();
    if (tab) {
      const stop = hit && m.stopOf(hit);
      if (stop) tab.click(stop);
      return;
    }
    if (!hit || hit === m.page) return bandGesture(e, p, e.shiftKey);
    if (e.shiftKey) return d.toggle(hit.id);
    if (!d.selection().includes(hit.id)) d.select([hit.id]);
    moveGesture(e, p, hit);
  });

  return { el, draw, forgetDrag };
}
