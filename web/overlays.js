// The open dialog and pop-up menu of a snapshot, drawn over the desktop. Their buttons and
// items send the answer, and the dialog or menu goes at once, as on a desktop, so that a
// press right after it reaches the form: the host takes the answer first, input being in
// order.
const { buildMergeDialog } = await import(`./merge-dialog.js${new URL(import.meta.url).search}`);

const TWIPS_PER_PIXEL = 15;
const ROW_PIXELS = 225 / TWIPS_PER_PIXEL; // one row of wheel, as over a list

const ICONS = { stop: "✕", info: "i", question: "?", yesnocancel: "?", retrycancel: "!", abortretryignore: "!" };

const { node } = await import(`./dom.js${new URL(import.meta.url).search}`);
const { dialogKey } = await import(`./dialog-keys.js${new URL(import.meta.url).search}`);

let dialogCount = 0; // for the ids that tie a dialog to its text

function buildDialog(dialog, send, answered) {
  if (dialog.kind === "merge") return buildMergeDialog(dialog, send, answered);
  const backdrop = node("div", "modal-backdrop");
  const box = node("section", `dialog dialog-${dialog.kind}`);
  box.dataset.dialog = dialog.kind;
  box.setAttribute("role", "dialog");
  box.setAttribute("aria-label", dialog.title);
  box.setAttribute("aria-modal", "true");
  box.append(node("header", "title-bar", dialog.title));
  const body = node("div", "dialog-body");
  let editor = null;
  if (dialog.kind === "view") {
    editor = node("textarea", "dialog-editor");
    editor.value = dialog.text;
    editor.spellcheck = false;
    body.append(editor);
  } else {
    const text = node("p", "dialog-text", dialog.text);
    text.id = `dialog-text-${++dialogCount}`;
    box.setAttribute("aria-describedby", text.id);
    const icon = node("span", "dialog-icon", ICONS[dialog.kind] ?? "");
    icon.setAttribute("aria-hidden", "true");
    body.append(icon, text);
  }
  const buttons = node("div", "dialog-buttons");
  let defaultButton = null;
  for (const caption of dialog.buttons ?? []) {
    const b = node("button", "dialog-button", caption);
    b.type = "button";
    b.dataset.caption = caption;
    if (caption === dialog.default) {
      b.classList.add("default");
      defaultButton = b;
    }
    b.addEventListener("click", () => {
      if (editor && caption === "OK") send({ kind: "edit", text: editor.value });
      else send({ kind: "answer", caption });
      answered();
    });
    buttons.append(b);
  }
  box.append(body, buttons);
  // Enter in the text editor goes on to the host.
  box.addEventListener("keydown", (e) =>
    dialogKey(e, box, "textarea, button", (key) => {
      if (key.target === editor) return false;
      defaultButton?.click();
      return true;
    }),
  );
  backdrop.append(box);
  return { el: backdrop, focus: () => (editor ?? defaultButton ?? buttons.firstChild)?.focus() };
}

// A menu longer than it shows: the host sends its shown items from `top`; the wheel over the
// menu and a press on its arrow rows scroll it there.
function scrollRows(list, menu, send) {
  const top = menu.top ?? 1;
  const turn = (rows) => send({ kind: "wheel", rows, x: menu.x, y: menu.y });
  const page = Math.max(1, menu.rows - 1);
  const arrow = (text, rows, more) => {
    const li = node("li", "menu-scroll", text);
    li.dataset.scroll = rows < 0 ? "up" : "down";
    li.setAttribute("aria-hidden", "true");
    if (more) li.addEventListener("click", () => turn(rows));
    else li.classList.add("spent");
    return li;
  };
  list.prepend(arrow("\u25b2", -page, top > 1));
  list.append(arrow("\u25bc", page, top - 1 + menu.items.length < menu.count));
  let pixels = 0;
  list.addEventListener(
    "wheel",
    (e) => {
      e.preventDefault();
      pixels += e.deltaY * (e.deltaMode === 1 ? ROW_PIXELS : e.deltaMode === 2 ? list.clientHeight : 1);
      const rows = Math.trunc(pixels / ROW_PIXELS);
      if (!rows) return;
      pixels -= rows * ROW_PIXELS;
      turn(rows);
    },
    { passive: false },
  );
}

function buildMenu(menu, send, answered, { scale, workspace }) {
  const backdrop = node("div", "menu-backdrop");
  backdrop.addEventListener("mousedown", (e) => {
    if (e.target !== backdrop) return;
    send({ kind: "dismiss" });
    answered();
  });
  const list = node("ul", "popup-menu");
  list.dataset.menu = "";
  const top = menu.top ?? 1;
  // The browser tells of the pointer over a menu drawn under it before it moves: only a move
  // from where it was seen last is the person's.
  let seen = null;
  const moved = (e) => {
    const was = seen;
    seen = `${e.clientX},${e.clientY}`;
    return was !== null && was !== seen;
  };
  for (const [i, item] of menu.items.entries()) {
    const li = node("li", "menu-item", item);
    li.dataset.item = item;
    // One highlight, the host's: the keys move it, and the pointer over an item sets it there,
    // drawn at once and sent, so that the keys go on from where the pointer left it.
    if (top + i === menu.current) li.classList.add("current");
    li.addEventListener("mousemove", (e) => {
      if (!moved(e) || li.classList.contains("current")) return;
      for (const other of list.querySelectorAll(".menu-item.current")) other.classList.remove("current");
      li.classList.add("current");
      send({ kind: "highlight", item: top + i });
    });
    li.addEventListener("click", () => {
      send({ kind: "pick", item });
      answered();
    });
    list.append(li);
  }
  if (menu.count > menu.items.length || (menu.top ?? 1) > 1) scrollRows(list, menu, send);
  backdrop.append(list);
  // Opens at the pointer, moved back inside the window when it would stick out. The menu is
  // drawn at the desktop's zoom, which scales its place too, less what the workspace scrolled.
  const fit = () => {
    const z = scale();
    list.style.left = `${menu.x / TWIPS_PER_PIXEL - workspace.scrollLeft / z}px`;
    list.style.top = `${menu.y / TWIPS_PER_PIXEL - workspace.scrollTop / z}px`;
    const r = list.getBoundingClientRect();
    const room = backdrop.getBoundingClientRect();
    if (r.right > room.right) list.style.left = `${Math.max(0, room.right - r.width) / z}px`;
    if (r.bottom > room.bottom) list.style.top = `${Math.max(0, room.bottom - r.height) / z}px`;
  };
  return { el: backdrop, fit };
}

// A dialog or a menu, drawn as the snapshots say. One answered here goes at once and stays
// hidden while snapshots still show its serial: the host closes it in a later one.
function overlaySlot(root, send, build, extra) {
  let current = null; // { key, serial, el, fit, editor }
  let answered = null;
  const done = () => {
    answered = current.serial;
    drop();
  };
  const drop = () => {
    const { el, returnFocus } = current;
    const hadFocus = el.contains(document.activeElement);
    el.remove();
    current = null;
    if (hadFocus && returnFocus?.isConnected) returnFocus.focus({ preventScroll: true });
  };
  return {
    render(wanted) {
      if (wanted?.serial !== answered) answered = null;
      const shown = answered === null ? wanted : null;
      const key = shown ? JSON.stringify(shown) : "";
      if ((current?.key ?? "") === key) return;
      // One that answers in steps (a merge) changes in place while it is the same one.
      if (current?.update && shown?.serial === current.serial) {
        current.key = key;
        current.update(shown);
        return;
      }
      if (current) drop();
      if (!shown) return;
      current = { key, serial: shown.serial, ...build(shown, send, done, extra) };
      root.append(current.el);
      current.fit?.();
      if (current.focus) {
        // The dialog takes the keyboard, and gives it back to where it was when it goes.
        current.returnFocus = document.activeElement;
        current.focus();
      }
    },
    fit() {
      current?.fit?.();
    },
    open() {
      return Boolean(current);
    },
  };
}

// scale() is the desktop's zoom; workspace the element the forms are drawn and scrolled in.
export function createOverlays(root, send, scale, workspace) {
  const dialog = overlaySlot(root, send, buildDialog);
  const menu = overlaySlot(root, send, buildMenu, { scale, workspace });
  return {
    render(snapshot) {
      dialog.render(snapshot.dialog);
      menu.render(snapshot.menu);
    },
    // Puts the menu back inside the window after the zoom changed.
    fit() {
      menu.fit();
    },
    open() {
      return dialog.open() || menu.open();
    },
  };
}
