// The page of quen serve: draws each snapshot the server streams and sends what the
// person does. The host decides everything; the page only shows and forwards.
// The page's tab ticket, which every request of this tab carries; the session itself is the
// browser's cookie, so the run's token leaves the address bar.
const token = new URL(import.meta.url).searchParams.get("token") ?? "";
if (location.search) history.replaceState(null, "", location.pathname);
const load = (name) => import(`./${name}?token=${encodeURIComponent(token)}`);
const [{ createDesktopView }, { createOverlays }, { createSender, listenToPerson }, { createStartPage }, { createZoom }, { applyChange }, { createDesigner }] =
  await Promise.all([load("draw.js"), load("overlays.js"), load("input.js"), load("start.js"), load("zoom.js"), load("model.js"), load("design-mode.js")]);

const desktopEl = document.querySelector("[data-desktop]");
const statusEl = document.querySelector("[data-status]");
const noticeEl = document.querySelector("[data-connection]");

function notice(text, action) {
  noticeEl.textContent = text;
  if (action) {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = action.label;
    button.dataset.noticeAction = "";
    button.addEventListener("click", action.run);
    noticeEl.append(" ", button);
  }
  noticeEl.hidden = !text;
}

// Who logged in, when people log in; the tokened address's one shared person has no name.
const personEl = document.querySelector("[data-person]");
const personName = personEl.querySelector("[data-person-name]").textContent;
if (personName) {
  personEl.hidden = false;
  personEl.title = `Logged in as ${personName}`;
  document.body.dataset.person = personName;
  personEl.querySelector("[data-logout]").addEventListener("click", async () => {
    await fetch("/logout", { method: "POST", headers: { "X-Quen-Token": token } }).catch(() => {});
    location.replace("/");
  });
}

// Once another tab has the desktop, this one sends nothing: the server would refuse it.
const sendToHost = createSender(token, (message) => notice(message));
const send = (message) => {
  if (!("superseded" in document.body.dataset)) sendToHost(message);
};
const zoom = createZoom(document.querySelector("[data-zoom]"), desktopEl, () => {
  person.resized();
  overlays.fit();
});
const view = createDesktopView(desktopEl, token, send, zoom.scale);
const designer = createDesigner(desktopEl, send, zoom.scale);
const startPage = createStartPage(document.body, token, send, document.querySelector("[data-forms-button]"));
const overlays = createOverlays(document.body, send, zoom.scale, desktopEl);
let shown = null; // the snapshot drawn last
// The text selected in the focused field, as drawn.
function selectedText() {
  for (const form of shown?.forms ?? [])
    for (const o of form.objects) if (o.id === shown.focus) return o.selected ?? "";
  return "";
}
const person = listenToPerson(desktopEl, send, () => overlays.open(), selectedText, zoom.scale);

let version = 0;
function draw(snapshot) {
  version = snapshot.version;
  shown = snapshot;
  view.render(snapshot);
  designer.render(snapshot);
  overlays.render(snapshot);
  startPage.render(snapshot);
  statusEl.textContent = snapshot.status ?? "";
  document.body.dataset.version = String(snapshot.version);
}

const events = new EventSource(`/events?token=${encodeURIComponent(token)}`);
// The stream sends the whole snapshot first, then what changed from each to the next.
let wholeAsked = false;
// What the server warned of last (a restart), which stays over the desktop.
let warning = "";
events.addEventListener("warning", (e) => {
  warning = JSON.parse(e.data).text;
  notice(warning);
});
events.addEventListener("snapshot", (e) => {
  notice(warning);
  const snapshot = JSON.parse(e.data);
  if (snapshot.version < version) return;
  wholeAsked = false;
  draw(snapshot);
});
events.addEventListener("diff", (e) => {
  const next = applyChange(shown, JSON.parse(e.data));
  if (next) return draw(next);
  // A change for another version than the one held: only the whole snapshot mends that.
  if (wholeAsked) return;
  wholeAsked = true;
  fetch("/snapshot", { method: "POST", headers: { "X-Quen-Token": token } }).then(
    (res) => (wholeAsked = res.ok),
    () => (wholeAsked = false),
  );
});
// The wait cursor, once the host has been at work on an input for 300 ms.
let waitCursor = 0;
events.addEventListener("busy", (e) => {
  clearTimeout(waitCursor);
  if (JSON.parse(e.data)) waitCursor = setTimeout(() => document.body.classList.add("busy"), 300);
  else document.body.classList.remove("busy");
});
events.addEventListener("superseded", () => {
  events.close();
  document.body.dataset.superseded = "";
  // Loading the page again attaches this tab, which takes the desktop back.
  notice("This desktop was opened in another tab.", { label: "Use it here", run: () => location.reload() });
});
// After a restart the page comes back once the server takes people again, for a fresh desktop.
async function comeBackAfterRestart() {
  notice("The server is restarting; this page comes back when it is up again…");
  for (;;) {
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const health = await fetch("/healthz", { cache: "no-store" }).catch(() => null);
    if (health?.ok) return location.replace("/?restarted");
  }
}
events.addEventListener("closed", (e) => {
  events.close();
  if (JSON.parse(e.data || "{}").reason === "restarting") return comeBackAfterRestart();
  notice(
    personName
      ? "This desktop has ended: you logged out, quen serve stopped, or it stood idle too long."
      : "This desktop has ended: quen serve stopped, or it stood idle too long. Open the address quen serve printed to start again.",
    personName ? { label: "Log in again", run: () => location.replace("/") } : undefined,
  );
});
events.addEventListener("error", () => {
  notice(
    events.readyState === EventSource.CLOSED
      ? personName
        ? "quen serve refused this page: reload it to log in again."
        : "quen serve refused this page: open the address it printed when it started."
      : "Lost the connection to quen serve; trying again…",
  );
});
events.addEventListener("open", () => person.resized());
