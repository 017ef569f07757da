// The object tree: containment and stacking order (bottom first, as the design lists
// them). A click selects (Shift adds); a row dragged onto a box, a record or the page goes
// into it, onto another object before that object, re-parenting or restacking.
const DRAG_PIXELS = 4;

const { node } = await import(`./dom.js${new URL(import.meta.url).search}`);

export function createTree(el, current) {
  let shown = "";
  const list = node("ul", "design-tree");
  list.setAttribute("role", "tree");
  el.append(list);

  function rowsOf(d) {
    const m = d.model();
    const selected = new Set(d.selection());
    const items = [];
    const add = (o, depth) => {
      const li = node("li", `design-tree-row${selected.has(o.id) ? " selected" : ""}`);
      li.setAttribute("role", "treeitem");
      li.setAttribute("aria-selected", String(selected.has(o.id)));
      li.dataset.tree = o.id;
      li.style.paddingLeft = `${4 + depth * 12}px`;
      li.append(node("span", "design-tree-kind", o.kind), " ", node("span", "design-tree-name", o.name));
      items.push(li);
      for (const c of m.childrenOf(o)) add(c, depth + 1);
    };
    if (m.page) add(m.page, 0);
    return items;
  }

  // Where a row dropped on target goes: into a holder (its middle), else before target.
  function dropEdit(m, o, target, e) {
    if (target === o || m.ancestors(target).includes(o)) return null;
    const r = e.target.closest("[data-tree]").getBoundingClientRect();
    const middle = e.clientY > r.top + r.height / 4 && e.clientY < r.bottom - r.height / 4;
    if (m.isHolder(target) && (middle || target === m.page)) {
      if (target.id === o.parent) return { do: "restack", id: o.id, index: m.childrenOf(target).length - 1 };
      return { do: "reparent", id: o.id, parent: target.id, index: m.childrenOf(target).length };
    }
    const parent = m.parentOf(target);
    let index = m.childrenOf(parent).indexOf(target);
    if (parent.id === o.parent) {
      if (m.childrenOf(parent).indexOf(o) < index) index--;
      return { do: "restack", id: o.id, index };
    }
    return { do: "reparent", id: o.id, parent: parent.id, index };
  }

  list.addEventListener("mousedown", (start) => {
    const row = start.target.closest("[data-tree]");
    const d = current();
    if (!row || !d || start.button !== 0) return;
    start.preventDefault();
    const id = row.dataset.tree;
    let dragging = false;
    const move = (e) => {
      if (!dragging && Math.abs(e.clientY - start.clientY) < DRAG_PIXELS) return;
      dragging = true;
      list.classList.add("dragging");
      for (const r of list.querySelectorAll(".drop")) r.classList.remove("drop");
      document.elementFromPoint(e.clientX, e.clientY)?.closest?.("[data-tree]")?.classList.add("drop");
    };
    const up = (e) => {
      window.removeEventListener("mousemove", move, true);
      window.removeEventListener("mouseup", up, true);
      list.classList.remove("dragging");
      if (!dragging) return start.shiftKey ? d.toggle(id) : d.select([id]);
      const m = d.model();
      const over = document.elementFromPoint(e.clientX, e.clientY)?.closest?.("[data-tree]");
      const target = over && m.get(over.dataset.tree);
      const edit = target && m.get(id) !== m.page && dropEdit(m, m.get(id), target, e);
      if (edit) d.edit([edit]);
      else render(d, true);
    };
    window.addEventListener("mousemove", move, true);
    window.addEventListener("mouseup", up, true);
  });

  function render(d, again = false) {
    if (!d) {
      shown = "";
      return list.replaceChildren();
    }
    const m = d.model();
    const key = JSON.stringify([m.form.objects.map((o) => [o.id, o.parent, o.name]), d.selection()]);
    if (key === shown && !again) return;
    shown = key;
    list.replaceChildren(...rowsOf(d));
  }
  return { render };
}
