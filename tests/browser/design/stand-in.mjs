// A stand-in for quen serve's design side, for checks of what the page alone decides
// (selection, handles, snapping, the preview of a drag): it serves the page and one form
// whose design it edits in memory by the design messages, answering with snapshots.
import { createServer } from "node:http";
import { readFileSync } from "node:fs";

const web = new URL("../../../web/", import.meta.url);
const schema = new URL("../../../docs/design.schema.json", import.meta.url);
const TYPES = { js: "text/javascript", css: "text/css", html: "text/html" };
const TITLE_BAR = 330;

const clone = (v) => JSON.parse(JSON.stringify(v));

// Each record keeps the id it was first given, as the host's objects do, across edits,
// undo and redo.
let serial = 0;

// Snapshot objects of a design tree: absolute places, the design record without children.
function describe(design) {
  const objects = [];
  const ids = new Map();
  const walk = (rec, parent, ox, oy, index) => {
    rec.__id ??= `o${++serial}`;
    const id = rec.__id;
    ids.set(rec, id);
    const x = ox + (rec.x ?? 0);
    const y = oy + (rec.y ?? 0);
    const { children, __id, ...own } = rec;
    objects.push({
      id, parent, index, kind: rec.type ?? "page", name: rec.name ?? `#${rec.type}${serial}`, x, y, w: rec.w ?? 0, h: rec.h ?? 0,
      color: rec.color === "white" ? [255, 255, 255] : [192, 192, 192], frame: rec.frame ?? "none",
      font: { family: "Arial", size: 8, bold: false, italic: false }, text: rec.text ?? rec.value ?? "",
      ...(rec.display ? { display: rec.display } : {}), design: own,
    });
    (children ?? []).forEach((c, i) => walk(c, id, x, y, i));
  };
  walk(design.page, null, design.window.x, design.window.y + TITLE_BAR, 0);
  return { objects, ids };
}

// The ids of what Tab stops at, in its order, as the host asks it: buttons, fields and lists,
// nothing hidden or disabled, the names of a container's tabOrder first.
function tabStopsOf(design, ids) {
  const out = [];
  const walk = (rec) => {
    const kids = rec.children ?? [];
    const named = (rec.tabOrder ?? []).map((n) => kids.find((k) => String(k.name).toLowerCase() === String(n).toLowerCase())).filter(Boolean);
    for (const k of [...named, ...kids.filter((k) => !named.includes(k))]) {
      if (k.visible === false || k.enabled === false) continue;
      if (["button", "field", "list"].includes(k.type)) out.push(ids.get(k));
      else walk(k);
    }
  };
  walk(design.page);
  return out;
}

// findings: [{name, message}] shown on the objects of those names; holder: another
// designer who holds the design, which makes this one read-only.
export async function startStandIn(design, { palette = { kinds: ["box", "field", "button"], classes: [] }, tables = {}, findings = [], holder = null } = {}) {
  let current = clone(design);
  const undo = [];
  const redo = [];
  let savedAt = 0;
  let designing = false;
  let version = 1;
  const streams = new Set();
  const received = [];
  let grid = 15;

  // The record of the object with the snapshot id, and its container's.
  function find(id) {
    const { ids } = describe(current);
    for (const [rec, rid] of ids) if (rid === id) return rec;
    throw new Error(`no object ${id}`);
  }
  const corner = (rec) => {
    const { ids, objects } = describe(current);
    return objects.find((o) => o.id === ids.get(rec));
  };
  const parentOf = (rec) => {
    const { ids } = describe(current);
    for (const r of ids.keys()) if ((r.children ?? []).includes(rec)) return r;
    return null;
  };

  function apply(e) {
    if (e.do === "set") find(e.id)[e.key] = e.value;
    else if (e.do === "add") {
      const into = find(e.parent);
      into.children ??= [];
      const rec = clone(e.object ?? { type: "button", name: `_${e.class}_${e.name ?? `${e.class}1`}`, x: e.x, y: e.y, w: 1200, h: 360 });
      into.children.splice(e.index ?? into.children.length, 0, rec);
    } else if (e.do === "delete") {
      const rec = find(e.id);
      const p = parentOf(rec);
      p.children.splice(p.children.indexOf(rec), 1);
    } else if (e.do === "restack") {
      const rec = find(e.id);
      const p = parentOf(rec);
      p.children.splice(p.children.indexOf(rec), 1);
      p.children.splice(e.index, 0, rec);
    } else if (e.do === "reparent") {
      // Kept in its place on screen.
      const rec = find(e.id);
      const from = parentOf(rec);
      const into = find(e.parent);
      const [a, b] = [corner(from), corner(into)];
      from.children.splice(from.children.indexOf(rec), 1);
      Object.assign(rec, { x: (rec.x ?? 0) + a.x - b.x, y: (rec.y ?? 0) + a.y - b.y });
      (into.children ??= []).splice(e.index, 0, rec);
    } else if (e.do === "group") {
      const recs = e.ids.map(find);
      const p = parentOf(recs[0]);
      const x = Math.min(...recs.map((r) => r.x ?? 0));
      const y = Math.min(...recs.map((r) => r.y ?? 0));
      const w = Math.max(...recs.map((r) => (r.x ?? 0) + (r.w ?? 0))) - x;
      const h = Math.max(...recs.map((r) => (r.y ?? 0) + (r.h ?? 0))) - y;
      const at = p.children.indexOf(recs[0]);
      p.children = p.children.filter((c) => !recs.includes(c));
      p.children.splice(at, 0, { type: "box", x, y, w, h, children: recs.map((r) => ({ ...r, x: (r.x ?? 0) - x, y: (r.y ?? 0) - y })) });
    } else if (e.do === "tabOrder") find(e.parent).tabOrder = e.ids.map((id) => find(id).name);
    else if (e.do === "grid") grid = e.step;
    else throw new Error(`the stand-in does not do ${e.do}`);
  }

  function snapshot() {
    const { objects, ids } = describe(current);
    const found = findings.map((f) => ({ id: objects.find((o) => o.name === f.name)?.id, message: f.message }));
    const form = {
      id: "f1", title: current.title, x: current.window.x, y: current.window.y, w: current.page.w, h: current.page.h + TITLE_BAR,
      frame: "normal", titleBar: true, objects,
    };
    if (designing) {
      form.design = { holder, readOnly: Boolean(holder), dirty: undo.length !== savedAt, undo: undo.length, redo: redo.length, grid, findings: found, saveError: null, tabStops: tabStopsOf(current, ids) };
      Object.assign(form, { designPalette: palette, designTables: tables });
    }
    return { version: ++version, forms: [form], focus: null, status: "", dialog: null, menu: null, designer: true };
  }
  const push = () => {
    const data = JSON.stringify(snapshot());
    for (const res of streams) res.write(`event: snapshot\ndata: ${data}\n\n`);
  };

  function input(m) {
    received.push(m);
    if (m.kind !== "design") return;
    if (m.op === "enter") designing = true;
    else if (m.op === "leave") {
      if (!m.save) current = undo[0] ?? current;
      designing = false;
      undo.length = redo.length = savedAt = 0;
    } else if (m.op === "save") savedAt = undo.length;
    else if (m.op === "undo" && undo.length) {
      redo.push(clone(current));
      current = undo.pop();
    } else if (m.op === "redo" && redo.length) {
      undo.push(clone(current));
      current = redo.pop();
    } else if (m.op === "edit") {
      undo.push(clone(current));
      redo.length = 0;
      for (const e of m.edits) apply(e);
    }
    push();
  }

  const server = createServer((req, res) => {
    const url = new URL(req.url, "http://stand-in");
    if (url.pathname === "/") {
      const html = readFileSync(new URL("index.html", web), "utf8").replaceAll("{{token}}", "t").replaceAll("{{person}}", "");
      res.writeHead(200, { "Content-Type": TYPES.html }).end(html);
    } else if (url.pathname.startsWith("/static/")) {
      const name = url.pathname.slice("/static/".length);
      try {
        res.writeHead(200, { "Content-Type": TYPES[name.split(".").pop()] ?? "application/octet-stream" }).end(readFileSync(new URL(name, web)));
      } catch {
        res.writeHead(404).end();
      }
    } else if (url.pathname === "/design.schema.json") {
      res.writeHead(200, { "Content-Type": "application/json" }).end(readFileSync(schema));
    } else if (url.pathname === "/events") {
      res.writeHead(200, { "Content-Type": "text/event-stream", "Cache-Control": "no-store" });
      res.write(`event: snapshot\ndata: ${JSON.stringify(snapshot())}\n\n`);
      streams.add(res);
      req.on("close", () => streams.delete(res));
    } else if (url.pathname === "/input" && req.method === "POST") {
      let body = "";
      req.on("data", (d) => (body += d));
      req.on("end", () => {
        try {
          input(JSON.parse(body));
          res.writeHead(200, { "Content-Type": "application/json" }).end("{}");
        } catch (e) {
          res.writeHead(400, { "Content-Type": "application/json" }).end(JSON.stringify({ error: e.message }));
        }
      });
    } else if (url.pathname === "/forms") {
      res.writeHead(200, { "Content-Type": "application/json" }).end("[]");
    } else res.writeHead(404).end();
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const address = `http://127.0.0.1:${server.address().port}/`;
  return {
    address,
    received,
    design: () => current,
    stop: () => {
      for (const res of streams) res.end();
      return new Promise((done) => server.close(done));
    },
  };
}
