// The keys of design mode, answered on the page while a designed form has the keyboard:
// arrows nudge by the grid step (Shift: one twip), Tab and Shift+Tab walk the selection,
// Escape selects the container, Delete deletes, G turns snapping on and off, and the
// usual Ctrl keys copy, cut, paste, duplicate, group, save, undo and redo.
const search = new URL(import.meta.url).search;
const commands = await import(`./design-commands.js${search}`);

const ARROWS = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };

// Answers e for the designer d; false when the key is not one of design mode's.
export function designKey(d, e) {
  const ctrl = e.ctrlKey || e.metaKey;
  const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
  if (ARROWS[key] && !ctrl) {
    const step = e.shiftKey ? 1 : d.model().design.grid ?? 15;
    commands.nudge(d, ARROWS[key][0] * step, ARROWS[key][1] * step);
    return true;
  }
  if (ctrl && !e.altKey) {
    const action = {
      z: () => d.op(e.shiftKey ? "redo" : "undo"),
      y: () => d.op("redo"),
      c: () => commands.copy(d),
      x: () => commands.cut(d),
      v: () => commands.paste(d),
      d: () => commands.duplicate(d),
      g: () => commands.group(d),
      s: () => d.op("save"),
      a: () => d.select(d.model().walk().filter((o) => o.parent === d.model().page.id).map((o) => o.id)),
    }[key];
    if (!action) return false;
    action();
    return true;
  }
  if (e.altKey) return false;
  switch (key) {
    case "Tab":
      d.walk(e.shiftKey ? -1 : 1);
      return true;
    case "Escape":
      d.escape();
      return true;
    case "Delete":
    case "Backspace":
      commands.remove(d);
      return true;
    case "g":
      d.toggleSnap();
      return true;
    default:
      return false;
  }
}
