// What the person does, sent to the host as input messages in order, one request at a
// time. While one is on its way, pointer moves merge into the latest, typed text joins and
// wheel turns add up.
const TWIPS_PER_PIXEL = 15;
const ROW_PIXELS = 225 / TWIPS_PER_PIXEL; // a list's row

export function createSender(token, onTrouble) {
  const queue = [];
  let busy = false;
  async function pump() {
    if (busy) return;
    busy = true;
    while (queue.length) {
      const message = queue.shift();
      try {
        const res = await fetch("/input", {
          method: "POST",
          headers: { "Content-Type": "application/json", "X-Quen-Token": token },
          body: JSON.stringify(message),
        });
        if (!res.ok) onTrouble(`quen serve refused the input: ${(await res.json().catch(() => ({}))).error ?? res.status}`);
      } catch {
        onTrouble("Lost the connection to quen serve.");
      }
    }
    busy = false;
  }
  return function send(message) {
    const last = queue[queue.length - 1];
    if (message.kind === "move" && last?.kind === "move") queue[queue.length - 1] = message;
    else if (message.kind === "type" && last?.kind === "type") last.text += message.text;
    else if (message.kind === "wheel" && last?.kind === "wheel") Object.assign(last, message, { rows: last.rows + message.rows });
    else queue.push(message);
    pump();
  };
}

// Key names the host knows, by the browser's names.
const NAMED_KEYS = {
  Enter: "Enter", Tab: "Tab", Escape: "Escape", Backspace: "Backspace", Delete: "Delete",
  Insert: "Insert", Home: "Home", End: "End", PageUp: "PageUp", PageDown: "PageDown",
  ArrowUp: "Up", ArrowDown: "Down", ArrowLeft: "Left", ArrowRight: "Right",
  F1: "F1", F2: "F2", F3: "F3", F4: "F4", F6: "F6", F7: "F7", F8: "F8", F9: "F9", F10: "F10",
};

// Keys that Shift turns into extending the selection.
const SELECTING = new Set(["Left", "Right", "Home", "End"]);

// Keys with Ctrl that the host answers, by the browser's names: words, undo and redo, a table
// frame's first and last records.
const CTRL_KEYS = {
  Delete: "CtrlDelete", Backspace: "CtrlBackspace", ArrowLeft: "CtrlLeft", ArrowRight: "CtrlRight",
  Home: "CtrlHome", End: "CtrlEnd", a: "CtrlA", z: "CtrlZ", y: "CtrlY",
};

function keyName(e) {
  if (e.ctrlKey && !e.altKey && !e.metaKey) {
    const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
    if (e.shiftKey && key === "z") return "CtrlShiftZ";
    if (e.shiftKey && (key === "ArrowLeft" || key === "ArrowRight")) return `CtrlShift${NAMED_KEYS[key]}`;
    if (CTRL_KEYS[key] && !(e.shiftKey && key !== "Delete")) return CTRL_KEYS[key];
  }
  if (e.ctrlKey || e.altKey || e.metaKey) return null;
  if (e.shiftKey && e.key === "Tab") return "ShiftTab";
  const name = NAMED_KEYS[e.key] ?? null;
  return e.shiftKey && SELECTING.has(name) ? `Shift${name}` : name;
}

const BUTTONS = { 0: "left", 2: "right" };

// The element of the field shown as text that a press lands on, or null.
function textFieldAt(target) {
  const obj = target instanceof Element ? target.closest(".obj") : null;
  return obj?.matches(".kind-field.display-plain") ? obj : null;
}

// The character boundary of a field's text nearest to clientX, measured in the text as
// drawn, in the font, size and zoom the person sees: before the first character whose
// middle lies right of it. Counted from 0 in code points, as the host counts its caret.
function characterAt(field, clientX) {
  const value = field.querySelector(":scope > .value");
  if (!value) return 0;
  const walker = document.createTreeWalker(value, NodeFilter.SHOW_TEXT);
  const range = document.createRange();
  let index = 0;
  for (let text = walker.nextNode(); text; text = walker.nextNode()) {
    let offset = 0;
    for (const ch of text.data) {
      range.setStart(text, offset);
      range.setEnd(text, offset + ch.length);
      const r = range.getBoundingClientRect();
      if (r.width > 0 && clientX < r.left + r.width / 2) return index;
      offset += ch.length;
      index++;
    }
  }
  return index;
}

// Draws the typing input over the focused field from its caret to its right edge, in the
// field's font and colours, so that the text an input method composes shows where it will go,
// underlined as desktops draw it, until it is committed and the host draws it.
function showComposing(input, desktop, zoom) {
  const field = desktop.querySelector(".obj.focused");
  const caret = field?.querySelector(":scope > .value > .caret");
  if (!caret) return;
  const at = caret.getBoundingClientRect();
  const edge = field.getBoundingClientRect();
  const look = getComputedStyle(field);
  const s = input.style;
  input.classList.add("composing");
  s.left = `${at.left / zoom}px`;
  s.top = `${edge.top / zoom}px`;
  s.width = `${Math.max(edge.right - at.left, 8) / zoom}px`;
  s.height = `${edge.height / zoom}px`;
  s.font = look.font;
  s.color = look.color;
  s.background = look.backgroundColor === "rgba(0, 0, 0, 0)" ? "white" : look.backgroundColor;
}

function hideComposing(input) {
  input.classList.remove("composing");
  input.removeAttribute("style");
}

// How long an arrow of a scroll bar is held before it repeats, and how often it then does.
const REPEAT_DELAY_MS = 400;
const REPEAT_EVERY_MS = 60;

// A press on a list's scroll bar, as a desktop's scroll bar takes it: an arrow scrolls a row
// and goes on while held, the track beside the thumb a page less a row, and the thumb follows
// a drag. Each is sent as a turn of the wheel over the list, which the host scrolls and
// clamps; the bar is drawn again from the list state it sends back.
function scrollBarPress(e, send, twips) {
  const bar = e.target instanceof Element ? e.target.closest(".scroll-bar") : null;
  if (!bar) return false;
  e.preventDefault();
  e.stopPropagation();
  const list = bar.parentElement.getBoundingClientRect();
  const over = twips({ clientX: list.left + list.width / 2, clientY: list.top + list.height / 2 });
  const turn = (rows) => rows && send({ kind: "wheel", rows, ...over });
  const rows = Number(bar.dataset.rows);
  const count = Number(bar.dataset.count);
  const arrow = e.target.closest(".scroll-arrow");
  if (arrow) {
    const step = arrow.classList.contains("up") ? -1 : 1;
    arrow.classList.add("pressed");
    turn(step);
    let repeat = null;
    const delay = setTimeout(() => (repeat = setInterval(() => turn(step), REPEAT_EVERY_MS)), REPEAT_DELAY_MS);
    const stop = () => {
      clearTimeout(delay);
      clearInterval(repeat);
      arrow.classList.remove("pressed");
      window.removeEventListener("mouseup", stop, true);
    };
    window.addEventListener("mouseup", stop, true);
    return true;
  }
  const thumb = bar.querySelector(".scroll-thumb").getBoundingClientRect();
  if (!e.target.closest(".scroll-thumb")) {
    turn(e.clientY < thumb.top ? -Math.max(1, rows - 1) : Math.max(1, rows - 1));
    return true;
  }
  // The thumb follows the pointer by whole items; each move sends what it adds to the last.
  const track = bar.querySelector(".scroll-track").getBoundingClientRect();
  const startTop = Number(bar.dataset.top);
  const lastTop = Math.max(1, count - rows + 1);
  let sentTop = startTop;
  const follow = (m) => {
    const wanted = Math.min(lastTop, Math.max(1, startTop + Math.round(((m.clientY - e.clientY) / track.height) * count)));
    turn(wanted - sentTop);
    sentTop = wanted;
  };
  const end = () => {
    window.removeEventListener("mousemove", follow, true);
    window.removeEventListener("mouseup", end, true);
  };
  window.addEventListener("mousemove", follow, true);
  window.addEventListener("mouseup", end, true);
  return true;
}

// overlayOpen() tells whether a dialog or menu is up: the forms beneath take no pointer.
// selectedText() is the text selected in the focused field as last drawn, "" if none.
// scale() is the zoom the desktop is drawn at, CSS pixels to a pixel of 15 twips.
export function listenToPerson(desktop, send, overlayOpen, selectedText, scale) {
  // The workspace scrolls when the forms are larger than it: its scrolled-off part counts.
  const twips = (e) => {
    const r = desktop.getBoundingClientRect();
    const k = TWIPS_PER_PIXEL / scale();
    return {
      x: Math.round((e.clientX - r.left + desktop.scrollLeft) * k),
      y: Math.round((e.clientY - r.top + desktop.scrollTop) * k),
    };
  };
  const held = new Set(); // buttons whose press went to the host
  const secondPress = new Set(); // buttons pressed the second time of a double click, sent on release
  // The field whose text the left button pressed: while it is held, the pointer's place in
  // that text goes with each move and the release, for the host to select by.
  let pressedField = null;
  const inPressedText = (e) => {
    const field = pressedField && desktop.querySelector(`[data-id="${pressedField}"]`);
    return field ? { at: characterAt(field, e.clientX) } : {};
  };

  desktop.addEventListener("mousedown", (e) => {
    const button = BUTTONS[e.button];
    if (!button || overlayOpen()) return;
    if (button === "left" && scrollBarPress(e, send, twips)) return;
    e.preventDefault();
    held.add(button);
    if (button === "left") pressedField = textFieldAt(e.target)?.dataset.id ?? null;
    if (e.detail >= 2 && e.detail % 2 === 0) {
      secondPress.add(button);
      return;
    }
    const inText = button === "left" ? inPressedText(e) : {};
    // Shift with a press in the text extends the selection to it.
    if (inText.at !== undefined && e.shiftKey) inText.shift = true;
    send({ kind: "down", button, ...twips(e), ...inText });
  });
  window.addEventListener("mouseup", (e) => {
    const button = BUTTONS[e.button];
    if (!button || !held.delete(button)) return;
    const at = button === "left" ? inPressedText(e) : {};
    if (button === "left") pressedField = null;
    if (secondPress.delete(button)) {
      send({ kind: "dblclick", button, ...twips(e), ...at });
      return;
    }
    send({ kind: "up", button, ...twips(e), ...at });
  });
  window.addEventListener("mousemove", (e) => {
    if (overlayOpen() && !held.size) return;
    send({ kind: "move", ...twips(e), ...(held.has("left") ? inPressedText(e) : {}) });
  });
  desktop.addEventListener("contextmenu", (e) => e.preventDefault());

  // The wheel scrolls the host's lists by whole rows; what is short of a row waits for the
  // next turn. Elsewhere it scrolls the workspace, when the forms are larger than it.
  let wheelPixels = 0;
  const workspaceScrolls = () => desktop.scrollHeight > desktop.clientHeight || desktop.scrollWidth > desktop.clientWidth;
  desktop.addEventListener(
    "wheel",
    (e) => {
      const overList = e.target instanceof Element && e.target.closest(".kind-list, .kind-tableFrame, .display-list");
      if (!overList && !overlayOpen() && workspaceScrolls()) return;
      e.preventDefault();
      if (overlayOpen()) return;
      const perLine = e.deltaMode === 1 ? ROW_PIXELS : e.deltaMode === 2 ? desktop.clientHeight : 1;
      wheelPixels += e.deltaY * perLine;
      const rows = Math.trunc(wheelPixels / ROW_PIXELS);
      if (!rows) return;
      wheelPixels -= rows * ROW_PIXELS;
      send({ kind: "wheel", rows, ...twips(e) });
    },
    { passive: false },
  );

  // Typing lands in an input that holds the keyboard focus, as the browser composes it:
  // input methods, dead keys and emoji pickers give whole characters there that no key
  // name carries. Its text goes to the host as it arrives, or whole at a composition's end.
  const catcher = document.createElement("input");
  catcher.className = "typing";
  catcher.autocomplete = "off";
  catcher.setAttribute("aria-label", "Typing");
  // In the status line's landmark, as all of the page's content is in one; while an input
  // method composes, it is drawn at the caret of the field typed into.
  (document.querySelector("footer") ?? document.body).append(catcher);
  // Placed again as it goes, since the host may draw the caret elsewhere meanwhile.
  for (const step of ["compositionstart", "compositionupdate"])
    catcher.addEventListener(step, () => showComposing(catcher, desktop, scale()));
  catcher.addEventListener("compositionend", () => hideComposing(catcher));
  const takeTyping = () => {
    if (!catcher.value) return;
    send({ kind: "type", text: catcher.value });
    catcher.value = "";
  };
  catcher.addEventListener("beforeinput", (e) => {
    // Only text goes in; the host answers deleting keys itself and pastes come as typing.
    if (!e.inputType.startsWith("insert") || e.inputType === "insertFromPaste") e.preventDefault();
  });
  catcher.addEventListener("input", (e) => {
    if (!e.isComposing) takeTyping();
  });
  catcher.addEventListener("compositionend", takeTyping);
  const catchTyping = () => {
    if (document.activeElement !== catcher) catcher.focus({ preventScroll: true });
  };
  desktop.addEventListener("mousedown", catchTyping);
  catchTyping();

  // A space typed at the forms pushes a button or ticks a box as it goes down; when that opens
  // a dialog, the space's release must not press the dialog's button, as the browser presses
  // a focused button when Space comes up.
  let spaceAtForms = false;
  window.addEventListener(
    "keydown",
    (e) => {
      if (e.key === " " && !(e.target instanceof Element && e.target.closest(".dialog"))) spaceAtForms = true;
    },
    true,
  );
  window.addEventListener(
    "keyup",
    (e) => {
      if (e.key !== " " || !spaceAtForms) return;
      spaceAtForms = false;
      if (e.target instanceof Element && e.target.closest(".dialog")) e.preventDefault();
    },
    true,
  );
  // A text dialog's editor, and a merge's typed value, keep their own keys but Escape.
  const isEditor = (t) => t instanceof HTMLTextAreaElement || (t instanceof HTMLInputElement && Boolean(t.closest(".dialog")));
  window.addEventListener("keydown", (e) => {
    const inEditor = isEditor(e.target);
    if (inEditor && e.key !== "Escape") return;
    if (e.isComposing) return;
    const name = keyName(e);
    if (name) {
      e.preventDefault();
      send({ kind: "key", key: name });
    } else if (e.target !== catcher && !inEditor && e.key.length === 1 && !e.ctrlKey && !e.metaKey && !e.altKey) {
      // The focus was elsewhere: this key is sent as it is, and typing is caught again, unless
      // the focus is on the object the host focused (a button, a check box, a list), where
      // assistive technology follows it.
      e.preventDefault();
      send({ kind: "type", text: e.key });
      if (!(e.target instanceof Element && e.target.matches(".obj.focused"))) catchTyping();
    }
  });
  // The clipboard is the browser's, text only. Pasted text reaches the host as typing. Copy
  // and cut put on it what the person sees selected in the focused field, as the host last
  // drew it, and tell the host, which keeps the text too and, for a cut, removes it.
  window.addEventListener("paste", (e) => {
    if (isEditor(e.target)) return;
    const text = e.clipboardData?.getData("text/plain");
    if (!text) return;
    e.preventDefault();
    send({ kind: "type", text });
  });
  const copyOut = (e, key) => {
    if (isEditor(e.target) || overlayOpen()) return;
    const text = selectedText();
    if (!text || !e.clipboardData) return;
    e.preventDefault();
    e.clipboardData.setData("text/plain", text);
    send({ kind: "key", key });
  };
  window.addEventListener("copy", (e) => copyOut(e, "CtrlC"));
  window.addEventListener("cut", (e) => copyOut(e, "CtrlX"));

  const resized = () => {
    const k = TWIPS_PER_PIXEL / scale();
    send({ kind: "resize", w: Math.round(desktop.clientWidth * k), h: Math.round(desktop.clientHeight * k) });
  };
  let pending = false;
  window.addEventListener("resize", () => {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => {
      pending = false;
      resized();
    });
  });
  return { resized };
}
