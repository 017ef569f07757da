// The palette: every kind of object the designs know and, below them, the class form's
// classes. A press on one arms it; the next press on the form places it there.

// What each kind is placed as, where the host's palette gives no record of its own: a name
// (the host makes it unique; Tab orders name their objects), sizes in twips, and the
// children a kind needs to work (a drop-down's and a list box's list, a table frame's
// record and header).
const KINDS = {
  box: { title: "Box", object: { type: "box", name: "box", w: 2400, h: 1500, frame: "inside3d" } },
  text: { title: "Text", object: { type: "text", name: "text", w: 1500, h: 255, text: "Text" } },
  field: { title: "Field", object: { type: "field", name: "field", w: 1800, h: 300, frame: "inside3d" } },
  checkBox: {
    title: "Check box",
    object: { type: "field", name: "checkBox", display: "checkbox", checked: "Y", unchecked: "N", value: "N", w: 1800, h: 300,
      children: [{ type: "text", x: 300, y: 30, w: 1400, h: 255, text: "Check box" }] },
  },
  dropDown: {
    title: "Drop-down",
    object: { type: "field", name: "dropDown", display: "dropdown", w: 1800, h: 300, frame: "inside3d",
      children: [{ type: "list", x: 0, y: 300, w: 1800, h: 900, items: [] }] },
  },
  listBox: {
    title: "List box",
    object: { type: "field", name: "listBox", display: "list", w: 1800, h: 1200,
      children: [{ type: "list", x: 30, y: 30, w: 1740, h: 1140, items: [] }] },
  },
  button: { title: "Button", object: { type: "button", name: "button", w: 1350, h: 420, text: "Button" } },
  bitmap: { title: "Bitmap", object: { type: "bitmap", name: "bitmap", w: 1200, h: 900, frame: "single" } },
  line: { title: "Line", object: { type: "line", name: "line", w: 1500, h: 0 } },
  list: { title: "List", object: { type: "list", name: "list", w: 1800, h: 1200, items: [] } },
  tableFrame: {
    title: "Table frame",
    object: { type: "tableFrame", name: "tableFrame", w: 4500, h: 1800, frame: "inside3d", grid: [128, 128, 128],
      children: [
        { type: "header", x: 0, y: 0, w: 4500, h: 300 },
        { type: "record", x: 0, y: 300, w: 4500, h: 300 },
      ] },
  },
};

// The palette's items from the snapshot's: a kind named or given with its own record.
function itemsOf(palette) {
  const kinds = (palette?.kinds ?? Object.keys(KINDS)).map((k) =>
    typeof k === "string" ? { kind: k, title: KINDS[k]?.title ?? k, object: KINDS[k]?.object ?? { type: k, w: 1500, h: 300 } } : { title: KINDS[k.kind]?.title ?? k.kind, ...k },
  );
  const classes = (palette?.classes ?? []).map((c) => ({ class: c.name, title: c.title ?? c.name, kind: c.kind }));
  return { kinds, classes };
}

// The design record an item places, without its place.
export function recordFor(item) {
  return JSON.parse(JSON.stringify(item.object));
}

function button(item, d) {
  const b = document.createElement("button");
  b.type = "button";
  b.className = "design-palette-item";
  b.textContent = item.title;
  b.dataset.palette = item.class ? `class:${item.class}` : item.kind;
  if (item.class && item.kind) b.title = `An instance of ${item.class} (${item.kind})`;
  b.addEventListener("click", () => {
    const designer = d();
    if (designer) designer.arm(designer.armed() === item ? null : item);
  });
  return b;
}

export function createPalette(el, current) {
  let shown = "";
  let items = { kinds: [], classes: [] };
  const kindsEl = document.createElement("div");
  kindsEl.className = "design-palette-kinds";
  const classesEl = document.createElement("div");
  classesEl.className = "design-palette-classes";
  const classHeading = document.createElement("h3");
  classHeading.textContent = "Classes";
  el.append(kindsEl, classHeading, classesEl);
  return {
    render(d) {
      const palette = d?.model().design.palette;
      const key = JSON.stringify(palette ?? null);
      if (key !== shown) {
        shown = key;
        items = itemsOf(palette);
        kindsEl.replaceChildren(...items.kinds.map((i) => button(i, current)));
        classesEl.replaceChildren(...items.classes.map((i) => button(i, current)));
        classHeading.hidden = !items.classes.length;
      }
      // The armed item stays pressed until it is placed. Items are rebuilt only when the
      // palette changes, so the armed one is found by its key.
      const armed = d?.armed();
      const armedKey = armed ? (armed.class ? `class:${armed.class}` : armed.kind) : null;
      for (const b of el.querySelectorAll("[data-palette]")) b.setAttribute("aria-pressed", String(b.dataset.palette === armedKey));
    },
  };
}
