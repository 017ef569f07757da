// What assistive technology is told of the drawn desktop: each control's role, name and
// state, and which of them has the focus. A control is named by what a person reads on it
// (a button's or a check box's label), otherwise by its object's name; never by the value
// it holds, nor by an instance's name, which says which class answers it and nothing of
// what it is for.

// An instance's name: "_Class_Name", as the class library reads it.
const isInstanceName = (name) => /^_[^_]+_/.test(name ?? "");

// The name of the nearest box round an instance that has a name of its own: what a
// drop-down fills, what a class's part serves.
export function servedBox(o, containerOf) {
  if (!isInstanceName(o.name)) return undefined;
  for (let c = containerOf.get(o.id); c; c = containerOf.get(c.id)) if (c.name && !isInstanceName(c.name)) return c.name;
  return undefined;
}

// A box that a class made a button (a picture button over its pictures) is one to the person.
const isButton = (o) => o.kind === "button" || (o.kind === "box" && o.button === true);

// The labels read on buttons and check boxes: the texts they hold, in paint order. A picture
// button that holds none is read by its caption: the text of the nearest box round it that
// holds texts, when that box holds that one alone.
export function labels(objects, containerOf) {
  const read = new Map();
  const textsIn = new Map();
  for (const o of objects) {
    if (o.kind !== "text" || !o.text?.trim()) continue;
    const holder = containerOf.get(o.id);
    if (holder) textsIn.set(holder.id, [...(textsIn.get(holder.id) ?? []), o.text.trim()]);
    for (let c = holder; c; c = containerOf.get(c.id))
      if (isButton(c) || (c.kind === "field" && c.display === "checkbox"))
        read.set(c.id, [read.get(c.id), o.text.trim()].filter(Boolean).join(" "));
  }
  for (const o of objects) {
    if (o.kind !== "box" || !isButton(o) || read.has(o.id)) continue;
    for (let c = containerOf.get(o.id); c; c = containerOf.get(c.id)) {
      const texts = textsIn.get(c.id);
      if (!texts) continue;
      if (texts.length === 1) read.set(o.id, texts[0]);
      break;
    }
  }
  return read;
}

const FOCUSABLE = new Set(["button", "field", "list"]);

// What a control is called: the label read on it, a button's own text, its object's name;
// an instance is called after the box it serves, which holds the field it fills.
function nameOf(o, ctx) {
  if (ctx.label) return ctx.label;
  if (o.kind === "button" && o.text?.trim()) return o.text.trim();
  if (!isInstanceName(o.name)) return o.name ?? "";
  if (o.kind === "button" && ctx.serves) return `Drop down ${ctx.serves}`;
  return ctx.serves ?? "";
}

// Sets el's role, name and state for o. ctx is o's look context, with its container's kind,
// the label read on it and the name of the box it serves.
export function describe(el, o, ctx) {
  for (const a of ["role", "aria-label", "aria-checked", "aria-readonly", "tabindex"]) el.removeAttribute(a);
  delete el.dataset.focusInside;
  const name = nameOf(o, ctx);
  const role = roleOf(o, ctx);
  if (role) el.setAttribute("role", role);
  if ((FOCUSABLE.has(o.kind) || isButton(o)) && role !== "presentation") el.tabIndex = -1;
  // A field shown as a list hands the keyboard to the list it shows.
  if (o.kind === "field" && o.display === "list") el.dataset.focusInside = "";
  switch (role) {
    case "button":
    case "listbox":
    case "grid":
    case "textbox":
    case "checkbox":
      el.setAttribute("aria-label", name);
      break;
  }
  if (role === "checkbox") el.setAttribute("aria-checked", String(Boolean(o.checked)));
  if (role === "textbox" && ctx.readOnly) el.setAttribute("aria-readonly", "true");
  // The options drawn are the shown window of a longer list: each says where it stands in it.
  if (role === "listbox")
    for (const item of el.querySelectorAll(":scope > .list-item")) {
      item.setAttribute("role", "option");
      item.setAttribute("aria-selected", String(item.classList.contains("selected")));
      item.setAttribute("aria-setsize", String(o.count ?? 0));
      item.setAttribute("aria-posinset", item.dataset.index);
    }
}

function roleOf(o, ctx) {
  switch (o.kind) {
    case "button":
      // The button of a check box is the box itself: the field carries the role.
      return ctx.tick !== undefined ? "presentation" : "button";
    case "field":
      if (ctx.in === "record") return "gridcell";
      if (o.display === "checkbox") return "checkbox";
      if (o.display === "list") return "presentation"; // the list inside shows it
      return "textbox";
    case "box":
      return isButton(o) ? "button" : null;
    case "list":
      return "listbox";
    case "tableFrame":
      return "grid";
    case "record":
    case "header":
      return ctx.in === "tableFrame" ? "row" : null;
    case "text":
      return ctx.in === "header" ? "columnheader" : null;
    default:
      return null;
  }
}

// A form's window: a dialog for the dialog boxes and frameless tools, a region for the
// others, named by its title.
export function describeWindow(el, form) {
  el.setAttribute("role", form.frame === "normal" ? "region" : "dialog");
  el.setAttribute("aria-label", form.title);
}

// Moves the keyboard focus to the element of the object the host focused, when that focus
// changes. A field that takes typing keeps it on the page's typing input, which is then
// labelled with the field's name.
export function createFocusFollower(typing) {
  let followed = null;
  return (root, focus) => {
    let el = focus ? root.querySelector(`[data-id="${CSS.escape(focus)}"]`) : null;
    if (el?.dataset.focusInside !== undefined) el = el.querySelector('[role="listbox"]') ?? el;
    const takesTyping = ["textbox", "gridcell"].includes(el?.getAttribute("role"));
    const input = typing();
    if (input) input.setAttribute("aria-label", takesTyping ? el.dataset.name : "Typing");
    if (focus === followed) return;
    followed = focus;
    if (el && !takesTyping && el.tabIndex === -1) el.focus({ preventScroll: true });
    else if (takesTyping && input && document.activeElement !== input) input.focus({ preventScroll: true });
  };
}
