// Design mode on the page: a Design box on each form's title bar when the session may
// design, and for each form being designed a designer that keeps its selection, draws the
// selection layer over it and sends the design messages. The host keeps the design, its
// undo and its findings; the page keeps only what a person is pointing at.
const search = new URL(import.meta.url).search;
const [{ readForm }, { createLayer }, { designKey }, { createPanel }, { ask }, { recordFor }] = await Promise.all(
  ["design-records.js", "design-layer.js", "design-keys.js", "design-panel.js", "design-question.js", "design-palette.js"].map((f) => import(`./${f}${search}`)),
);

const TWIPS_PER_PIXEL = 15;
const SETTLE_MS = 1500; // how long a drag's own drawing waits for the host's answer

const { node } = await import(`./dom.js${new URL(import.meta.url).search}`);

// One form in design mode. title: its title, the key of every design message.
function createFormDesigner(form, send, pointAt, scale, onFocus, panel) {
  let model = readForm(form);
  let selection = [];
  let paths = new Map(); // selected id → its path of names, to find it again
  let snapping = true;
  let armed = null; // the palette's item to place at the next press
  let tab = null; // the Tab order being set: clicked ids by container
  let expecting = null; // the ids before an add: the new ones get selected
  let waiting = null; // a drag's drawing, kept until the host answers its edit
  let layer = null;

  const title = () => model.form.title;
  const readOnly = () => Boolean(model.design.readOnly);
  const changed = () => {
    layer?.draw();
    panel.render();
  };

  const d = {
    model: () => model,
    title,
    selection: () => selection,
    readOnly,
    snap: () => snapping,
    armed: () => armed,
    select(ids) {
      selection = ids.filter((id) => model.has(id));
      paths = new Map(selection.map((id) => [id, model.pathOf(model.get(id))]));
      changed();
    },
    toggle(id) {
      d.select(selection.includes(id) ? selection.filter((s) => s !== id) : [...selection, id]);
    },
    walk(step) {
      const order = model.walk();
      if (!order.length) return;
      const at = order.findIndex((o) => o.id === selection[0]);
      const next = at < 0 ? (step > 0 ? 0 : order.length - 1) : (at + step + order.length) % order.length;
      d.select([order[next].id]);
    },
    escape() {
      if (tab) return d.tabMode(false);
      if (armed) return d.arm(null);
      const first = model.get(selection[0]);
      const up = first && model.parentOf(first);
      d.select(up ? [up.id] : []);
    },
    toggleSnap() {
      snapping = !snapping;
      changed();
    },
    arm(item) {
      armed = item;
      changed();
    },
    op(op) {
      send({ kind: "design", op, title: title() });
    },
    // Sends one undoable step; done runs once the host has answered it (or has not, in time).
    // False when nothing was sent: no edits, or the form can only be looked at.
    edit(edits, done) {
      if (readOnly() || !edits.length) {
        if (readOnly() && edits.length) d.say(`${model.design.holder ?? "Another designer"} is designing this form: it can only be looked at.`);
        done?.();
        return false;
      }
      send({ kind: "design", op: "edit", title: title(), edits });
      if (!done) return true;
      waiting?.done();
      const timer = setTimeout(() => settle(), SETTLE_MS);
      waiting = { undo: model.design.undo, redo: model.design.redo, done: () => (clearTimeout(timer), done()) };
      return true;
    },
    expectNew() {
      expecting = new Set(model.form.objects.map((o) => o.id));
    },
    place(p, holder) {
      const item = armed;
      armed = null;
      const grid = snapping ? model.design.grid ?? 15 : 1;
      const at = (v, o) => Math.max(0, Math.round((v - o) / grid) * grid);
      const x = at(p.x, holder.x);
      const y = at(p.y, holder.y);
      const index = model.childrenOf(holder).length;
      d.expectNew();
      // The host names the instance after its class, numbered across the form.
      if (item.class) d.edit([{ do: "add", parent: holder.id, class: item.class, x, y }]);
      else d.edit([{ do: "add", parent: holder.id, index, object: { ...recordFor(item), x, y } }]);
      changed();
    },
    tabOrder: () => tab && tabView(),
    tabMode(on) {
      if (!on && tab) {
        const edits = [...tab.keys()].map((parent) => ({ do: "tabOrder", parent, ids: orderIn(model.get(parent)).map((o) => o.id) }));
        d.edit(edits);
      }
      tab = on ? new Map() : null;
      changed();
    },
    showPlace: (rect, container) => panel.showPlace(rect, container),
    say: (text) => panel.say(text),
    focusForm: () => onFocus(d),
    // The host's next state of the form.
    update(next, win) {
      const before = model;
      model = readForm(next);
      // The same objects under new ids (a reopened form) are found again by their names.
      let ids = selection.map((id) => (model.has(id) ? id : model.byPath(paths.get(id))?.id)).filter(Boolean);
      if (expecting && model.form.objects.some((o) => !expecting.has(o.id))) {
        const fresh = model.form.objects.filter((o) => !expecting.has(o.id));
        ids = model.roots(fresh.map((o) => o.id)).map((o) => o.id);
        expecting = null;
      }
      selection = ids;
      paths = new Map(ids.map((id) => [id, model.pathOf(model.get(id))]));
      if (!layer || layer.el.parentNode !== win) {
        // The keyboard goes with the form into design mode.
        const entering = !layer;
        layer = createLayer(win, d, pointAt, scale);
        if (entering) layer.el.focus({ preventScroll: true });
      }
      if (waiting && (model.design.undo !== waiting.undo || model.design.redo !== waiting.redo || before.form !== next)) settle();
      layer.draw();
    },
    layerElement: () => layer?.el,
    close() {
      waiting?.done();
      layer?.forgetDrag();
      layer?.el.remove();
    },
  };

  function settle() {
    const w = waiting;
    waiting = null;
    w?.done();
  }

  // The order clicked so far in container c, then the stops not yet clicked as they stood.
  function orderIn(c) {
    const clicked = (tab?.get(c.id) ?? []).map((id) => model.get(id)).filter(Boolean);
    return [...clicked, ...model.tabStops(c).filter((o) => !clicked.includes(o))];
  }
  function tabView() {
    return {
      // Every stop of the form in the order its Tab will follow, the clicks so far counted:
      // a container clicked in names its stops first, in that order.
      numbered: () => model.tabSequence((c) => (tab.has(c.id) ? [...orderIn(c), ...model.childrenOf(c).filter((o) => !model.isStop(o))] : model.tabOrdered(c))),
      set: (o) => (tab.get(o.parent) ?? []).includes(o.id),
      click(o) {
        const list = tab.get(o.parent) ?? [];
        if (!list.includes(o.id)) tab.set(o.parent, [...list, o.id]);
        changed();
      },
    };
  }

  return d;
}

// The Design box and the unsaved marker of a window's title bar.
function titleBarParts(win) {
  let box = win.querySelector(":scope > .title-bar > .design-box");
  if (box) return { box, marker: win.querySelector(":scope > .title-bar > .design-unsaved") };
  const bar = win.querySelector(":scope > .title-bar");
  box = node("span", "design-box", "Design");
  box.setAttribute("role", "button");
  box.addEventListener("mousedown", (e) => {
    e.stopPropagation();
    e.preventDefault();
  });
  const marker = node("span", "design-unsaved", "\u25cf");
  marker.title = "Unsaved changes";
  bar.querySelector(".caption").after(marker);
  bar.querySelector(".reopen-box").before(box);
  return { box, marker };
}

// desktop: the element the forms are drawn in; send: the input channel; scale(): the zoom.
export function createDesigner(desktop, send, scale) {
  const designers = new Map(); // form title → its designer
  let current = null; // the designer the panel and the keys serve
  const pointAt = (e) => {
    const r = desktop.getBoundingClientRect();
    const k = TWIPS_PER_PIXEL / scale();
    // As the page's own input counts it: the workspace's scrolled-off part too.
    return { x: Math.round((e.clientX - r.left + desktop.scrollLeft) * k), y: Math.round((e.clientY - r.top + desktop.scrollTop) * k) };
  };
  const panel = createPanel(document.body, () => current);
  const focus = (d) => {
    if (current === d) return;
    current = d;
    panel.render();
  };

  async function toggleDesign(form) {
    if (!form.design) return send({ kind: "design", op: "enter", title: form.title });
    let save = false;
    if (form.design.dirty && !form.design.readOnly) {
      const answer = await ask(`Save the changes to the design of "${form.title}"?`, ["Save", "Discard", "Cancel"]);
      if (answer === "Cancel") return;
      save = answer === "Save";
    }
    send({ kind: "design", op: "leave", title: form.title, save });
  }

  // Keys reach the designer that has the keyboard; typing in the panel's own fields stays
  // there and never reaches the forms.
  window.addEventListener(
    "keydown",
    (e) => {
      if (!current || e.isComposing) return;
      const at = document.activeElement;
      if (panel.el.contains(at) && at.matches("input, select, textarea")) return e.stopPropagation();
      if (at !== current.layerElement() && !panel.el.contains(at)) return;
      e.stopPropagation();
      if (designKey(current, e)) e.preventDefault();
      else if (e.key.length === 1 && !e.ctrlKey && !e.metaKey) e.preventDefault();
    },
    { capture: true },
  );

  return {
    render(snapshot) {
      const seen = new Set();
      for (const form of snapshot.forms ?? []) {
        const win = desktop.querySelector(`[data-form="${CSS.escape(form.id)}"]`);
        if (!win) continue;
        if (form.titleBar) {
          const { box, marker } = titleBarParts(win);
          box.hidden = !snapshot.designer;
          box.onclick = () => toggleDesign(form);
          box.classList.toggle("on", Boolean(form.design));
          box.setAttribute("aria-pressed", String(Boolean(form.design)));
          box.title = form.design ? "Leave design mode" : "Design this form";
          marker.hidden = !form.design?.dirty;
        }
        win.classList.toggle("designing", Boolean(form.design));
        if (!form.design) continue;
        seen.add(form.title);
        let d = designers.get(form.title);
        if (!d) {
          d = createFormDesigner(form, send, pointAt, scale, focus, panel);
          designers.set(form.title, d);
          current = d;
        }
        d.update(form, win);
      }
      for (const [id, d] of designers)
        if (!seen.has(id)) {
          d.close();
          designers.delete(id);
          if (current === d) current = designers.values().next().value ?? null;
        }
      panel.render();
    },
  };
}
