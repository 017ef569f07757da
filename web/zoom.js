// The zoom the desktop is drawn at: 1 is 15 twips to a CSS pixel. The person sets it with
// Ctrl+plus, Ctrl+minus and Ctrl+0, or with the zoom control of the status line, whose
// "Fit" makes the open forms fill the workspace; the page remembers it.
const STEPS = [0.5, 0.67, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4];
const MIN = STEPS[0];
const MAX = STEPS[STEPS.length - 1];
const STORE = "quen.zoom";
const FIT_MARGIN = 8; // CSS pixels left round the forms by Fit, room for their frames

const { node } = await import(`./dom.js${new URL(import.meta.url).search}`);

function remembered() {
  const z = Number(localStorage.getItem(STORE));
  return Number.isFinite(z) && z >= MIN && z <= MAX ? z : 1;
}

// bar: where the control goes; workspace: the element the forms are drawn in; onChange(z)
// runs after each change, once the page draws at the new zoom.
export function createZoom(bar, workspace, onChange) {
  let zoom = remembered();

  const control = node("span", "zoom-control");
  control.setAttribute("role", "group");
  control.setAttribute("aria-label", "Zoom");
  const out = node("button", "zoom-button", "−");
  const shown = node("button", "zoom-value");
  const into = node("button", "zoom-button", "+");
  const fit = node("button", "zoom-button zoom-fit", "Fit");
  out.setAttribute("aria-label", "Zoom out");
  into.setAttribute("aria-label", "Zoom in");
  shown.title = "Actual size";
  fit.setAttribute("aria-label", "Fit the forms to the window");
  for (const b of [out, shown, into, fit]) {
    b.type = "button";
    // The control never takes the keyboard from the forms.
    b.addEventListener("mousedown", (e) => e.preventDefault());
  }
  control.append(out, shown, into, fit);
  bar.append(control);

  // Lines a pixel wide at 100% are drawn a whole number of device pixels wide at every
  // zoom and density, so that they stay sharp.
  function apply() {
    const root = document.documentElement;
    const device = zoom * (window.devicePixelRatio || 1);
    const line = Math.max(1, Math.round(device)) / device;
    root.style.setProperty("--zoom", String(zoom));
    root.style.setProperty("--l1", `${line}px`);
    root.style.setProperty("--l2", `${2 * line}px`);
    root.style.setProperty("--m1", `${-line}px`);
    root.style.setProperty("--m2", `${-2 * line}px`);
    root.dataset.zoom = String(zoom);
    shown.textContent = `${Math.round(zoom * 100)}%`;
    // Named by what it shows, then by what a press does.
    shown.setAttribute("aria-label", `${shown.textContent}, actual size`);
  }

  function set(z) {
    z = Math.min(MAX, Math.max(MIN, Math.round(z * 100) / 100));
    if (z === zoom) return;
    zoom = z;
    localStorage.setItem(STORE, String(zoom));
    apply();
    onChange(zoom);
  }

  const step = (up) => {
    const next = up ? STEPS.find((s) => s > zoom + 1e-9) : [...STEPS].reverse().find((s) => s < zoom - 1e-9);
    set(next ?? zoom);
  };

  // The largest zoom step at which the windows as drawn, frames included, reach no further
  // than the workspace from its corner.
  function fitForms() {
    const windows = [...workspace.querySelectorAll(":scope > .window")];
    if (!windows.length) return set(1);
    const corner = workspace.getBoundingClientRect();
    let right = 0;
    let bottom = 0;
    for (const w of windows) {
      const r = w.getBoundingClientRect();
      right = Math.max(right, r.right - corner.left + workspace.scrollLeft);
      bottom = Math.max(bottom, r.bottom - corner.top + workspace.scrollTop);
    }
    // Measured at this zoom; the frames grow with it, as the windows do.
    const room = Math.min((workspace.clientWidth - FIT_MARGIN) / (right / zoom), (workspace.clientHeight - FIT_MARGIN) / (bottom / zoom));
    set([...STEPS].reverse().find((s) => s <= room + 1e-9) ?? MIN);
  }

  out.addEventListener("click", () => step(false));
  into.addEventListener("click", () => step(true));
  shown.addEventListener("click", () => set(1));
  fit.addEventListener("click", fitForms);

  // Ctrl with plus, minus or 0 zoom the forms instead of the browser's page.
  window.addEventListener(
    "keydown",
    (e) => {
      if (!e.ctrlKey || e.altKey || e.metaKey) return;
      const up = e.key === "+" || e.key === "=" || e.code === "NumpadAdd";
      const down = e.key === "-" || e.key === "_" || e.code === "NumpadSubtract";
      const reset = e.key === "0" || e.code === "Numpad0";
      if (!up && !down && !reset) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      if (reset) set(1);
      else step(up);
    },
    { capture: true },
  );
  // A move to a screen of another density redraws the lines for it.
  const watchDensity = () =>
    matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener(
      "change",
      () => {
        apply();
        watchDensity();
      },
      { once: true },
    );
  watchDensity();

  apply();
  return {
    scale: () => zoom,
    set,
  };
}
