// Draws the desktop of a snapshot: each shown form as a window at its screen place, and in
// it every object at 15 twips to a pixel inside its container's element, in paint order
// (later objects lie on top).
const { labels, servedBox, describe, describeWindow, createFocusFollower } = await import(`./roles.js${new URL(import.meta.url).search}`);

const TWIPS_PER_PIXEL = 15;
const TITLE_BAR_TWIPS = 330;

const px = (twips) => `${twips / TWIPS_PER_PIXEL}px`;
const rgb = (c) => (c ? `rgb(${c[0]}, ${c[1]}, ${c[2]})` : "transparent");

function fontFamily(family) {
  const fallbacks = `"Liberation Sans", Helvetica, sans-serif`;
  if (!family) return fallbacks;
  return `"${family.replace(/["\\]/g, "")}", ${fallbacks}`;
}

function applyFont(el, font) {
  if (!font) return;
  el.style.fontFamily = fontFamily(font.family);
  el.style.fontSize = `${font.size || 8}pt`;
  el.style.fontWeight = font.bold ? "bold" : "normal";
  el.style.fontStyle = font.italic ? "italic" : "normal";
}

const { node } = await import(`./dom.js${new URL(import.meta.url).search}`);

function box(o) {
  return { x: Math.min(o.x, o.x + o.w), y: Math.min(o.y, o.y + o.h), w: Math.abs(o.w), h: Math.abs(o.h) };
}

// The container of each object, as the host names it; null for a form's own object.
function findContainers(objects) {
  const byId = new Map(objects.map((o) => [o.id, o]));
  return new Map(objects.map((o) => [o.id, byId.get(o.parent) ?? null]));
}

// What an object's look takes from the objects around it: its container's kind and the
// label read on it, a table frame's grid and columns for its header and rows, a check box
// drawn by the button inside its field, the items of a drop-down list kept out of sight
// until it drops.
function lookContext(objects, containerOf) {
  const read = labels(objects, containerOf);
  const context = new Map(
    objects.map((o) => [o.id, { in: containerOf.get(o.id)?.kind, label: read.get(o.id), serves: servedBox(o, containerOf) }]),
  );
  const childrenOf = new Map();
  for (const o of objects) {
    const c = containerOf.get(o.id);
    if (!c) continue;
    if (!childrenOf.has(c.id)) childrenOf.set(c.id, []);
    childrenOf.get(c.id).push(o);
  }
  for (const o of objects) {
    const c = containerOf.get(o.id);
    if (o.kind === "tableFrame") {
      const rows = (childrenOf.get(o.id) ?? []).filter((r) => r.kind === "record");
      const fields = rows.length ? (childrenOf.get(rows[0].id) ?? []).slice().sort((a, b) => a.x - b.x) : [];
      const columns = [];
      for (let i = 1; i < fields.length; i++) columns.push((fields[i - 1].x + fields[i - 1].w + fields[i].x) / 2);
      context.get(o.id).columns = columns;
    }
    if ((o.kind === "record" || o.kind === "header") && c?.kind === "tableFrame")
      Object.assign(context.get(o.id), { grid: c.grid, columns: null, frame: c });
    if (o.kind === "button" && c?.kind === "field" && c.display === "checkbox") {
      context.get(o.id).tick = Boolean(c.checked);
      context.get(c.id).tickDrawnInside = true;
    }
    if (o.kind === "list" && c?.kind === "field" && c.display === "dropdown") context.get(o.id).hidden = true;
    // A table frame's fields take typing only while it is in edit mode.
    if (o.kind === "field" && c?.kind === "record") context.get(o.id).readOnly = !containerOf.get(c.id)?.edit;
  }
  for (const o of objects) {
    const ctx = context.get(o.id);
    if (ctx.frame) ctx.columns = context.get(ctx.frame.id).columns;
    delete ctx.frame;
  }
  return context;
}

function tickBox(checked) {
  const el = node("span", "tick-box");
  if (checked) el.append(node("span", "tick"));
  return el;
}

// A field's text with the host's caret and selection, both counted in code points.
function editedValue(o) {
  const chars = Array.from(o.text ?? "");
  const from = Math.min(o.caret, o.anchor);
  const to = Math.max(o.caret, o.anchor);
  const el = node("span", "value");
  el.append(chars.slice(0, from).join(""));
  if (o.caret === from) el.append(node("span", "caret"));
  if (to > from) el.append(node("span", "selection", chars.slice(from, to).join("")));
  if (o.caret === to && to > from) el.append(node("span", "caret"));
  el.append(chars.slice(to).join(""));
  return el;
}

// A list's scroll bar, drawn from the host's list state: its first shown item, its rows and
// its count place and size the thumb. Pressing and dragging it is the page's input
// (input.js), which turns each into a turn of the wheel over the list.
function scrollBar(o) {
  const bar = node("div", "scroll-bar");
  bar.setAttribute("aria-hidden", "true");
  Object.assign(bar.dataset, { top: String(o.top), rows: String(o.rows), count: String(o.count) });
  const track = node("div", "scroll-track");
  const thumb = node("div", "scroll-thumb");
  thumb.style.top = `${(100 * (o.top - 1)) / o.count}%`;
  thumb.style.height = `${(100 * o.rows) / o.count}%`;
  track.append(thumb);
  bar.append(node("div", "scroll-arrow up"), track, node("div", "scroll-arrow down"));
  return bar;
}

// Fills el with the look of o; el is positioned by the caller.
function drawObject(el, o, ctx, focused, token) {
  el.className = `obj kind-${o.kind} frame-${o.frame ?? "none"}`;
  el.dataset.id = o.id;
  el.dataset.name = o.name ?? "";
  el.dataset.kind = o.kind;
  el.replaceChildren();
  el.style.cssText = "";
  el.style.background = rgb(o.color);
  applyFont(el, o.font);
  el.hidden = Boolean(ctx.hidden);
  if (focused) el.classList.add("focused");
  switch (o.kind) {
    case "text":
      el.append(node("span", "text", o.text ?? ""));
      break;
    case "field":
      el.classList.add(`display-${o.display ?? "plain"}`);
      if (o.display === "checkbox") {
        el.dataset.checked = String(Boolean(o.checked));
        if (!ctx.tickDrawnInside) el.append(tickBox(o.checked));
      } else if (o.display === "list") {
        // The list inside shows the value.
      } else {
        if (!ctx.readOnly) el.classList.add("editable");
        // Only the focused field shows its caret: the rows of a table frame repeat its fields.
        el.append(focused && o.caret !== undefined ? editedValue(o) : node("span", "value", o.text ?? ""));
        if (o.display === "dropdown") el.append(node("span", "drop-arrow"));
      }
      break;
    case "button":
      if (ctx.tick !== undefined) {
        el.classList.add("tick-button");
        el.append(tickBox(ctx.tick));
      }
      if (o.pressed) el.classList.add("pressed");
      if (o.text) el.append(node("span", "label", o.text));
      break;
    case "box":
      // A picture button: its pictures lie beneath it; it draws the focus marker over them.
      if (o.button) el.classList.add("as-button");
      break;
    case "bitmap":
      if (o.picture && !o.picture.endsWith("/")) {
        const img = node("img");
        img.alt = "";
        img.draggable = false;
        img.src = `${o.picture}?token=${encodeURIComponent(token)}`;
        el.append(img);
      }
      break;
    case "line":
      drawLine(el, o);
      break;
    case "list": {
      // The host sends only the rows it shows, from its first shown item: those are the rows
      // it picks from.
      const top = o.top;
      (o.items ?? []).slice(0, o.rows).forEach((item, i) => {
        const row = node("div", "list-item", item);
        row.style.top = px(i * o.itemHeight);
        row.style.height = px(o.itemHeight);
        row.dataset.index = String(top + i);
        if (top + i === o.selection) row.classList.add("selected");
        el.append(row);
      });
      if (o.count > o.rows) el.append(scrollBar(o));
      break;
    }
    case "tableFrame":
      el.style.setProperty("--frame-color", rgb(o.grid));
      break;
    case "record":
    case "header":
      if (ctx.grid) {
        el.style.boxShadow = `inset 0 var(--m1) 0 ${rgb(ctx.grid)}`;
        for (const x of ctx.columns ?? []) {
          const line = node("span", "column-line");
          line.style.left = px(x - o.x);
          line.style.background = rgb(ctx.grid);
          el.append(line);
        }
      }
      break;
  }
  describe(el, o, ctx);
}

function drawLine(el, o) {
  const r = box(o);
  const ns = "http://www.w3.org/2000/svg";
  const svg = document.createElementNS(ns, "svg");
  svg.setAttribute("class", "line-svg");
  svg.setAttribute("width", String(Math.max(r.w / TWIPS_PER_PIXEL, 1)));
  svg.setAttribute("height", String(Math.max(r.h / TWIPS_PER_PIXEL, 1)));
  const line = document.createElementNS(ns, "line");
  // Half a pixel in, so that a one-pixel stroke covers whole pixels.
  const x1 = (o.w >= 0 ? 0 : r.w) / TWIPS_PER_PIXEL + 0.5;
  const y1 = (o.h >= 0 ? 0 : r.h) / TWIPS_PER_PIXEL + 0.5;
  line.setAttribute("x1", String(x1));
  line.setAttribute("y1", String(y1));
  line.setAttribute("x2", String(x1 + o.w / TWIPS_PER_PIXEL));
  line.setAttribute("y2", String(y1 + o.h / TWIPS_PER_PIXEL));
  line.setAttribute("stroke", o.color ? rgb(o.color) : "black");
  svg.append(line);
  el.style.background = "transparent";
  el.append(svg);
}

// Layout cuts places to 1/64 pixel. An object's place from the window's client area, cut
// so, less its container's, puts it on the same fraction of a pixel that it would have had
// directly in the client area, so that its text is drawn the same.
const fromClient = (twips) => Math.trunc((twips / TWIPS_PER_PIXEL) * 64) / 64;

// Places el in its container's element, or with no container in the client area, whose
// top left corner is at origin.
function place(el, o, container, origin) {
  const r = o.kind === "line" ? box(o) : o;
  const corner = container ?? origin;
  el.style.left = `${fromClient(r.x - origin.x) - fromClient(corner.x - origin.x)}px`;
  el.style.top = `${fromClient(r.y - origin.y) - fromClient(corner.y - origin.y)}px`;
  el.style.width = px(r.w);
  el.style.height = px(r.h);
}

// Keeps parent's element children from `at` on in the given order, moving only what is
// out of place.
function arrange(parent, elements, at = parent.firstChild) {
  for (const el of elements) {
    if (el === at) at = at.nextSibling;
    else parent.insertBefore(el, at);
  }
  while (at) {
    const next = at.nextSibling;
    at.remove();
    at = next;
  }
}

// An object's element holds its own look first, then the elements of its children.
function firstChildObject(el) {
  let at = el.firstChild;
  while (at && !at.classList?.contains("obj")) at = at.nextSibling;
  return at;
}

// A box of the title bar that the page answers itself: the host never sees its press as
// a press on the form.
function titleBox(className, label) {
  const el = node("span", className);
  el.setAttribute("role", "button");
  el.setAttribute("aria-label", label);
  el.addEventListener("mousedown", (e) => {
    e.stopPropagation();
    e.preventDefault();
  });
  return el;
}

function createWindow(send, scale) {
  const el = node("section", "window");
  const title = node("header", "title-bar");
  const controlMenu = titleBox("control-menu-box", "Control menu");
  const caption = node("span", "caption");
  // Shown while the form's design file holds another design than the one it runs.
  const reopen = titleBox("reopen-box", "Reopen with the changed design");
  reopen.title = "The design file changed: reopen the form with it";
  reopen.textContent = "\u21bb";
  const close = titleBox("close-box", "Close");
  title.append(controlMenu, caption, reopen, close);
  const client = node("div", "client");
  el.append(title, client);
  const win = { el, title, caption, reopen, client, drawn: new Map(), formTitle: "" };
  close.addEventListener("click", () => send({ kind: "close", title: win.formTitle }));
  reopen.addEventListener("click", () => send({ kind: "reopen", title: win.formTitle }));
  title.addEventListener("mousedown", (e) => {
    if (e.button === 0) dragByTitle(e, win, send, scale);
  });
  return win;
}

// How many pixels of a window's title bar a drag leaves inside the shown workspace.
const REACHABLE_PIXELS = 40;

// The window follows the pointer while its title bar is held, never so far that its title
// bar leaves the shown workspace; on release the host is told where it now stands, and its
// next snapshot draws it there.
function dragByTitle(start, win, send, scale) {
  start.stopPropagation();
  start.preventDefault();
  const left = parseFloat(win.el.style.left);
  const top = parseFloat(win.el.style.top);
  // The window's place is in unzoomed pixels; the pointer moves in the page's.
  const z = scale();
  const workspace = win.el.parentElement;
  const width = parseFloat(win.el.style.width);
  const reach = Math.min(width, REACHABLE_PIXELS);
  const shown = {
    left: workspace.scrollLeft / z,
    top: workspace.scrollTop / z,
    right: (workspace.scrollLeft + workspace.clientWidth) / z,
    bottom: (workspace.scrollTop + workspace.clientHeight) / z,
  };
  const within = (v, lo, hi) => Math.min(Math.max(v, lo), Math.max(lo, hi));
  const at = (e) => ({
    x: within(left + (e.clientX - start.clientX) / z, shown.left - width + reach, shown.right - reach),
    y: within(top + (e.clientY - start.clientY) / z, shown.top, shown.bottom - TITLE_BAR_TWIPS / TWIPS_PER_PIXEL),
  });
  const follow = (e) => {
    const p = at(e);
    win.el.style.left = `${p.x}px`;
    win.el.style.top = `${p.y}px`;
  };
  const release = (e) => {
    window.removeEventListener("mousemove", follow);
    window.removeEventListener("mouseup", release);
    const p = at(e);
    if (p.x === left && p.y === top) return;
    send({ kind: "place", title: win.formTitle, x: Math.round(p.x * TWIPS_PER_PIXEL), y: Math.round(p.y * TWIPS_PER_PIXEL) });
  };
  window.addEventListener("mousemove", follow);
  window.addEventListener("mouseup", release);
}

function drawWindow(win, form, focus, topmost, token) {
  const { el, title, caption, reopen, client } = win;
  el.className = `window frame-${form.frame}${topmost ? " active" : ""}`;
  el.dataset.form = form.id;
  el.dataset.title = form.title;
  describeWindow(el, form);
  el.style.left = px(form.x);
  el.style.top = px(form.y);
  el.style.width = px(form.w);
  el.style.height = px(form.h);
  const bar = form.titleBar ? TITLE_BAR_TWIPS : 0;
  title.hidden = !form.titleBar;
  caption.textContent = form.title;
  reopen.hidden = !form.designChanged;
  win.formTitle = form.title;
  title.style.height = px(bar);
  client.style.top = px(bar);
  client.style.height = px(Math.max(form.h - bar, 0));

  // Each object is drawn inside its container's element, so a container clips what it
  // holds as the host's hit test does.
  const origin = { x: form.x, y: form.y + bar };
  const containerOf = findContainers(form.objects);
  const context = lookContext(form.objects, containerOf);
  const drawn = new Map();
  const inside = new Map([[null, []], ...form.objects.map((o) => [o.id, []])]);
  for (const o of form.objects) {
    const ctx = context.get(o.id);
    const isFocused = o.id === focus;
    const container = containerOf.get(o.id);
    const corner = container && { x: container.x, y: container.y };
    const look = JSON.stringify([o, ctx, isFocused, origin, corner]);
    let entry = win.drawn.get(o.id);
    if (!entry || entry.kind !== o.kind) entry = { el: node("div"), kind: o.kind, look: "" };
    if (entry.look !== look) {
      drawObject(entry.el, o, ctx, isFocused, token);
      place(entry.el, o, corner, origin);
      entry.look = look;
    }
    drawn.set(o.id, entry);
    inside.get(container?.id ?? null).push(entry.el);
  }
  win.drawn = drawn;
  arrange(client, inside.get(null));
  for (const [id, entry] of drawn) arrange(entry.el, inside.get(id), firstChildObject(entry.el));
}

// The focused field's text scrolls, as a text box's does, just far enough from where it
// stood to keep the caret in sight; a field that loses the focus shows its text from the
// start again. Offsets are the layout's, so the zoom does not enter them.
function keepCaretInView(win, focus) {
  const value = win.drawn.get(focus)?.el.querySelector(":scope > .value");
  const caret = value?.querySelector(":scope > .caret");
  if (!caret) return;
  const x = caret.offsetLeft - value.offsetLeft + value.scrollLeft;
  const width = value.clientWidth;
  let left = win.textScroll?.id === focus ? win.textScroll.left : 0;
  if (x < left) left = x;
  else if (x > left + width - 1) left = x - width + 1;
  value.scrollLeft = Math.max(0, Math.min(left, value.scrollWidth - width));
  win.textScroll = { id: focus, left: value.scrollLeft };
}

// send takes what a window's title bar gives: a press of its close box, a drag; scale()
// is the zoom the windows are drawn at.
export function createDesktopView(root, token, send, scale) {
  let windows = new Map();
  const followFocus = createFocusFollower(() => document.querySelector("input.typing"));
  return {
    render(snapshot) {
      const next = new Map();
      const forms = snapshot.forms ?? [];
      forms.forEach((form, i) => {
        const win = windows.get(form.id) ?? createWindow(send, scale);
        drawWindow(win, form, snapshot.focus, i === forms.length - 1, token);
        next.set(form.id, win);
      });
      windows = next;
      arrange(root, [...next.values()].map((w) => w.el));
      for (const win of windows.values()) keepCaretInView(win, snapshot.focus);
      followFocus(root, snapshot.focus);
    },
  };
}
