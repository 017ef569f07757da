// The designer's panel beside the forms: the tools (save, undo and redo, snapping and the
// grid, arranging, the Tab order), what the designer is told, the palette, the inspector,
// the object tree and the findings, all for the form being designed that was used last.
const search = new URL(import.meta.url).search;
const [commands, { createPalette }, { createInspector }, { createTree }, { createFindings }] = await Promise.all(
  ["design-commands.js", "design-palette.js", "design-inspector.js", "design-tree.js", "design-findings.js"].map((f) => import(`./${f}${search}`)),
);

const { node } = await import(`./dom.js${new URL(import.meta.url).search}`);

// The tools, by group: [command, label, what it does, run(d)].
const TOOLS = [
  [
    ["save", "Save", "Save the design (Ctrl+S)", (d) => d.op("save")],
    ["undo", "Undo", "Undo the last change (Ctrl+Z)", (d) => d.op("undo")],
    ["redo", "Redo", "Redo the change undone (Ctrl+Y)", (d) => d.op("redo")],
  ],
  [
    ["snap", "Snap", "Snap to the grid and to other objects' edges (G)", (d) => d.toggleSnap()],
    ["tabOrder", "Tab order", "Click the objects in the order Tab should visit them", (d) => d.tabMode(!d.tabOrder())],
  ],
  [
    ["alignLeft", "⇤", "Align left edges", (d) => commands.alignTo(d, "left")],
    ["alignCenterX", "↔", "Align centres across", (d) => commands.alignTo(d, "centerX")],
    ["alignRight", "⇥", "Align right edges", (d) => commands.alignTo(d, "right")],
    ["alignTop", "⤒", "Align top edges", (d) => commands.alignTo(d, "top")],
    ["alignCenterY", "↕", "Align centres down", (d) => commands.alignTo(d, "centerY")],
    ["alignBottom", "⤓", "Align bottom edges", (d) => commands.alignTo(d, "bottom")],
  ],
  [
    ["distributeX", "Space ↔", "Distribute across, equal gaps (three or more)", (d) => commands.spread(d, "x")],
    ["distributeY", "Space ↕", "Distribute down, equal gaps (three or more)", (d) => commands.spread(d, "y")],
    ["sameWidth", "Same W", "Give all the first selected object's width", (d) => commands.sizeAlike(d, "w")],
    ["sameHeight", "Same H", "Give all the first selected object's height", (d) => commands.sizeAlike(d, "h")],
  ],
  [
    ["front", "Front", "Bring to front", (d) => commands.restack(d, true)],
    ["back", "Back", "Send to back", (d) => commands.restack(d, false)],
    ["group", "Group", "Group into a new box (Ctrl+G)", (d) => commands.group(d)],
    ["duplicate", "Duplicate", "Duplicate (Ctrl+D)", (d) => commands.duplicate(d)],
    ["delete", "Delete", "Delete (Delete)", (d) => commands.remove(d)],
  ],
];

export function createPanel(parent, current) {
  const el = node("aside", "design-panel");
  el.setAttribute("aria-label", "Designer");
  el.hidden = true;
  const tools = node("div", "design-tools");
  tools.setAttribute("role", "toolbar");
  const buttons = new Map();
  for (const group of TOOLS) {
    const g = node("span", "design-tool-group");
    for (const [command, label, title, run] of group) {
      const b = node("button", "design-tool", label);
      b.type = "button";
      b.title = title;
      b.setAttribute("aria-label", title);
      b.dataset.command = command;
      // The tools leave the keyboard with the form.
      b.addEventListener("mousedown", (e) => e.preventDefault());
      b.addEventListener("click", () => {
        const d = current();
        if (d) run(d);
      });
      buttons.set(command, b);
      g.append(b);
    }
    tools.append(g);
  }
  const gridLabel = node("label", "design-grid", "Grid ");
  const grid = node("input");
  grid.type = "number";
  grid.min = "1";
  grid.step = "1";
  grid.setAttribute("aria-label", "Grid step in twips");
  grid.addEventListener("change", () => {
    const step = Math.round(Number(grid.value));
    if (step >= 1) current()?.edit([{ do: "grid", step }]);
  });
  gridLabel.append(grid);
  tools.append(gridLabel);

  const place = node("div", "design-place");
  place.dataset.place = "";
  const told = node("div", "design-told");
  told.setAttribute("role", "status");
  const reload = node("button", "design-tool", "Reload from disk");
  reload.type = "button";
  reload.dataset.command = "reload";
  reload.addEventListener("click", () => current()?.op("reload"));
  const trouble = node("div", "design-trouble");
  trouble.append(node("span", "design-trouble-text"), reload);

  const section = (name, label) => {
    const s = node("section", `design-section design-section-${name}`);
    s.setAttribute("aria-label", label);
    s.append(node("h2", "", label));
    const body = node("div", "design-section-body");
    s.append(body);
    return { s, body };
  };
  const palette = section("palette", "Palette");
  const inspector = section("inspector", "Properties");
  const tree = section("tree", "Objects");
  const findings = section("findings", "Checking");
  el.append(tools, place, trouble, told, palette.s, inspector.s, tree.s, findings.s);
  parent.append(el);

  // The page's own fields take their keys and clipboard; none of it reaches the forms.
  for (const type of ["copy", "cut", "paste"]) el.addEventListener(type, (e) => e.stopPropagation());

  const parts = [createPalette(palette.body, current), createInspector(inspector.body, current), createTree(tree.body, current), createFindings(findings.body, current)];
  let toldText = "";
  let toldSerial = null;
  // The save each form's designer was last told of, by the form's title.
  const toldSaves = new Map();

  function showPlace(rect, container) {
    const x = rect.x - (container?.x ?? 0);
    const y = rect.y - (container?.y ?? 0);
    place.textContent = `x ${x}  y ${y}  w ${rect.w}  h ${rect.h} (twips)`;
  }

  return {
    el,
    showPlace,
    say(text) {
      toldText = text;
      told.textContent = text;
    },
    render() {
      const d = current();
      el.hidden = !d;
      document.body.classList.toggle("designing", Boolean(d));
      for (const p of parts) p.render(d);
      if (!d) return;
      const m = d.model();
      const design = m.design;
      for (const [command, b] of buttons) b.disabled = d.readOnly() && command !== "snap";
      buttons.get("undo").disabled ||= !design.undo;
      buttons.get("redo").disabled ||= !design.redo;
      buttons.get("save").disabled ||= !design.dirty;
      buttons.get("snap").setAttribute("aria-pressed", String(d.snap()));
      buttons.get("tabOrder").setAttribute("aria-pressed", String(Boolean(d.tabOrder())));
      if (document.activeElement !== grid) grid.value = String(design.grid ?? 15);
      grid.disabled = d.readOnly();
      const first = m.get(d.selection()[0]);
      if (first) showPlace(first, m.parentOf(first));
      else place.textContent = "";
      const text = design.saveError ?? (design.readOnly ? `Only looking: ${design.holder ?? "another designer"} is designing this form.` : "");
      trouble.hidden = !text;
      trouble.firstChild.textContent = text;
      reload.hidden = !design.saveError;
      // A refusal is told once, as it comes.
      if (design.refused && design.refused.serial !== toldSerial) {
        toldSerial = design.refused.serial;
        toldText = design.refused.message;
      }
      // A save is told once too; one of a design the checker finds errors in says so.
      const saved = design.saved;
      const title = m.form.title;
      if (saved && toldSaves.has(title) && toldSaves.get(title) !== saved.serial)
        toldText = saved.errors ? `Saved, with ${saved.errors} ${saved.errors === 1 ? "error" : "errors"} that the checker finds: see Checking.` : "Saved.";
      toldSaves.set(title, saved?.serial ?? 0);
      told.textContent = toldText;
    },
  };
}
