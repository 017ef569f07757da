// The inspector: every property of the selected objects, titled and typed as the design
// schema gives them (numbers, colours with a picker, choices as menus, texts, lists of
// items, the font's parts). A property the selected objects share shows its value; one they
// differ in shows empty. A change sets it on each of them, as one step. A field's table and
// column are chosen from the tables the alias has and their columns.
const token = new URL(import.meta.url).searchParams.get("token") ?? "";

let schemaAsked = null;
function loadSchema() {
  schemaAsked ??= fetch(`/design.schema.json?token=${encodeURIComponent(token)}`, { headers: { "X-Quen-Token": token } }).then((res) => {
    if (!res.ok) throw new Error(`the design schema did not load (${res.status})`);
    return res.json();
  });
  return schemaAsked;
}

const { node } = await import(`./dom.js${new URL(import.meta.url).search}`);

const deref = (schema, s) => {
  for (let i = 0; s?.$ref && i < 10; i++) s = { ...s, ...schema.definitions[s.$ref.replace("#/definitions/", "")], $ref: undefined };
  return s;
};

// Whether the record meets an "if" of the schema: its required keys there, each compared
// property matching its pattern, enum or constant.
function meets(cond, record) {
  if ((cond.required ?? []).some((k) => !(k in record))) return false;
  return Object.entries(cond.properties ?? {}).every(([k, p]) => {
    const v = record[k];
    if (v === undefined) return true;
    if (p.pattern && !(typeof v === "string" && new RegExp(p.pattern).test(v))) return false;
    if (p.enum && !p.enum.includes(v)) return false;
    if ("const" in p && p.const !== v) return false;
    return true;
  });
}

// The schema's definition of a design record: the object's kind branch that the record
// meets, followed through the branch's own conditions (a field's display); the page's for
// the form's own page.
function definitionOf(schema, record, isPage) {
  if (isPage) return deref(schema, schema.definitions.page);
  const follow = (s) => {
    for (let i = 0; s && s.if && i < 10; i++) s = deref(schema, meets(s.if, record) ? s.then : s.else);
    return s?.properties ? s : null;
  };
  for (const branch of schema.definitions.object.allOf ?? []) if (branch.if && meets(branch.if, record)) return follow(deref(schema, branch.then));
  return null;
}

const sameJSON = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const hex = (rgb) => `#${rgb.map((c) => c.toString(16).padStart(2, "0")).join("")}`;
const fromHex = (h) => [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16));

// What editor a property takes, from its resolved schema.
function editorOf(schema, key, p) {
  if (key === "table") return "table";
  if (key === "field") return "column";
  if (p.type === "integer" || p.type === "number") return "number";
  if (p.type === "boolean") return "boolean";
  if (p.type === "array" && p.items?.type === "string") return "lines";
  if (p.type === "array" && p.minItems === 3 && p.maxItems === 3) return "rgb";
  if (p.type === "object" && p.properties) return "record";
  const options = (p.anyOf ?? []).map((a) => deref(schema, a));
  if (options.some((a) => a.type === "array")) return "colour";
  if (options.some((a) => a.enum)) return "choice";
  return "text";
}

// "_<Class>_" of a name that makes its object an instance of a class of the palette.
function instancePrefix(m, name) {
  const match = typeof name === "string" && /^_([^_]+)_/.exec(name);
  const classes = m.design?.palette?.classes ?? [];
  return match && classes.some((c) => c.name.toLowerCase() === match[1].toLowerCase()) ? match[0] : "";
}

const tableKey = (name) => String(name ?? "").toLowerCase().replace(/\.db$/, "");

export function createInspector(el, current) {
  let schema = null;
  let trouble = "";
  let shown = "";
  let asked = false;
  // Asked for once a form is designed.
  function askSchema() {
    asked = true;
    loadSchema().then(
      (s) => {
        schema = s;
        shown = "";
        render(current());
      },
      (e) => {
        trouble = e.message;
        shown = "";
        render(current());
      },
    );
  }

  // The table a field's columns come from: its own, or its table frame's.
  function tableOf(m, o) {
    if (o.design?.table) return o.design.table;
    for (const a of m.ancestors(o)) if (a.kind === "tableFrame") return a.design?.table;
    return null;
  }

  function row(label, description, control, key) {
    const r = node("label", "design-property");
    r.dataset.property = key;
    const name = node("span", "design-property-name", label);
    if (description) r.title = description;
    r.append(name, control);
    return r;
  }

  // A control for the value shared by the selected objects (undefined where they differ or
  // none has it), which commits by set(value); a null value takes the key away. drawn: the
  // value of the key as the objects are drawn, where they share one.
  function control(kind, p, value, set, d, objects, drawn) {
    const m = d.model();
    switch (kind) {
      case "number": {
        const input = node("input");
        input.type = "number";
        input.step = "1";
        if (value !== undefined) input.value = String(value);
        input.addEventListener("change", () => {
          if (input.value === "") return;
          set(Math.round(Number(input.value)));
        });
        return input;
      }
      case "boolean": {
        const input = node("input");
        input.type = "checkbox";
        input.checked = value === true || (value === undefined && p.description?.includes("default true"));
        input.indeterminate = value === undefined && objects.length > 1;
        input.addEventListener("change", () => set(input.checked));
        return input;
      }
      case "lines": {
        const area = node("textarea");
        area.rows = 4;
        area.value = Array.isArray(value) ? value.join("\n") : "";
        area.addEventListener("change", () => set(area.value === "" ? [] : area.value.split("\n")));
        return area;
      }
      case "rgb":
      case "colour": {
        const wrap = node("span", "design-colour");
        const picker = node("input");
        picker.type = "color";
        // The colour as the form draws it: a name from the host's table of them, the kind's
        // default as drawn; "transparent" shows what lies under it, a chequer here.
        const named = m.design?.palette?.colors ?? {};
        const rgb = Array.isArray(value) ? value : typeof value === "string" ? named[value.toLowerCase()] : drawn;
        picker.value = Array.isArray(rgb) ? hex(rgb) : "#c0c0c0";
        wrap.classList.toggle("transparent", typeof value === "string" && value.toLowerCase() === "transparent");
        picker.addEventListener("change", () => set(fromHex(picker.value)));
        wrap.append(picker);
        if (kind === "colour") {
          const names = (p.anyOf ?? []).map((a) => deref(schema, a)).flatMap((a) => (a.anyOf ?? [a]).flatMap((b) => b.enum ?? []));
          const menu = choiceMenu(["", ...names, ...(Array.isArray(value) ? ["custom"] : [])], Array.isArray(value) ? "custom" : value);
          menu.addEventListener("change", () => {
            if (menu.value !== "custom") set(menu.value === "" ? null : menu.value);
          });
          wrap.prepend(menu);
        }
        return wrap;
      }
      case "choice": {
        const names = (p.anyOf ?? []).map((a) => deref(schema, a)).flatMap((a) => a.enum ?? []);
        const menu = choiceMenu(["", ...names.filter((n) => n !== "")], value);
        menu.addEventListener("change", () => set(menu.value === "" ? null : menu.value));
        return menu;
      }
      case "table": {
        const tables = Object.keys(m.design.tables ?? {});
        const menu = choiceMenu(["", ...tables, ...(value && !tables.some((t) => tableKey(t) === tableKey(value)) ? [value] : [])], tables.find((t) => tableKey(t) === tableKey(value)) ?? value);
        menu.addEventListener("change", () => set(menu.value === "" ? null : menu.value));
        return menu;
      }
      case "column": {
        const tables = m.design.tables ?? {};
        const owners = new Set(objects.map((o) => tableKey(tableOf(m, o))));
        const table = owners.size === 1 ? Object.keys(tables).find((t) => tableKey(t) === [...owners][0]) : null;
        const columns = table ? tables[table] : [];
        const menu = choiceMenu(["", ...columns, ...(value && !columns.includes(value) ? [value] : [])], value);
        menu.disabled = !table;
        menu.title = table ? `A column of ${table}` : "Choose the table first";
        menu.addEventListener("change", () => set(menu.value === "" ? null : menu.value));
        return menu;
      }
      default: {
        const input = node("input");
        input.type = "text";
        input.spellcheck = false;
        if (value !== undefined) input.value = typeof value === "string" ? value : JSON.stringify(value);
        input.addEventListener("change", () => set(input.value));
        return input;
      }
    }
  }

  // An instance's name is edited after its "_<Class>_", which stays; a name typed with a
  // "_" of its own is taken whole (the checker then says whether its class exists).
  function instanceName(prefix, value, set) {
    const wrap = node("span", "design-instance-name");
    const input = node("input");
    input.type = "text";
    input.spellcheck = false;
    input.value = value.slice(prefix.length);
    input.addEventListener("change", () => set(input.value.startsWith("_") ? input.value : prefix + input.value));
    wrap.append(node("span", "design-instance-prefix", prefix), input);
    return wrap;
  }

  function choiceMenu(options, value) {
    const menu = node("select");
    for (const o of [...new Set(options)]) {
      const option = node("option", "", o === "" ? "(default)" : o);
      option.value = o;
      menu.append(option);
    }
    menu.value = value === undefined || value === null ? "" : String(value);
    return menu;
  }

  function render(d) {
    if (d && !asked) askSchema();
    const m = d?.model();
    const objects = d ? d.selection().map((id) => m.get(id)).filter(Boolean) : [];
    const key = JSON.stringify([Boolean(schema), trouble, objects.map((o) => [o.id, o.design]), m?.design.tables, d?.readOnly()]);
    if (key === shown) return;
    shown = key;
    if (!d) return el.replaceChildren();
    if (!schema) return el.replaceChildren(node("p", "design-note", trouble || "Reading the design schema…"));
    if (!objects.length) return el.replaceChildren(node("p", "design-note", "Select an object to see its properties."));
    const defs = objects.map((o) => definitionOf(schema, o.design ?? {}, o === m.page));
    if (defs.some((def) => !def)) return el.replaceChildren(node("p", "design-note", "The schema has no properties for this kind."));
    // The properties every selected object has; a name is one object's own.
    const keys = Object.keys(defs[0].properties).filter(
      (k) => !["type", "children"].includes(k) && defs.every((def) => k in def.properties) && (k !== "name" || objects.length === 1),
    );
    const rows = [];
    const heading = objects.length === 1 ? `${objects[0].kind} ${objects[0].name}` : `${objects.length} objects`;
    rows.push(node("h3", "design-inspector-heading", heading));
    for (const k of keys) {
      const p = deref(schema, defs[0].properties[k]);
      const kind = editorOf(schema, k, p);
      const values = objects.map((o) => o.design?.[k]);
      if (kind === "record") {
        for (const [sub, subSchema] of Object.entries(p.properties)) {
          const sp = deref(schema, subSchema);
          const subValues = values.map((v) => v?.[sub]);
          const shared = subValues.every((v) => sameJSON(v, subValues[0])) ? subValues[0] : undefined;
          const set = (v) => d.edit(objects.map((o) => ({ do: "set", id: o.id, key: k, value: { ...(o.design?.[k] ?? {}), [sub]: v } })));
          rows.push(row(sp.title ?? sub, sp.description, control(editorOf(schema, sub, sp), sp, shared, set, d, objects), `${k}.${sub}`));
        }
        continue;
      }
      const shared = values.every((v) => sameJSON(v, values[0])) ? values[0] : undefined;
      const set = (v) => d.edit(objects.map((o) => ({ do: "set", id: o.id, key: k, value: v })));
      const prefix = k === "name" ? instancePrefix(m, shared) : "";
      const drawnValues = objects.map((o) => o[k]);
      const drawn = drawnValues.every((v) => sameJSON(v, drawnValues[0])) ? drawnValues[0] : undefined;
      const edit = prefix ? instanceName(prefix, shared, set) : control(kind, p, shared, set, d, objects, drawn);
      rows.push(row(p.title ?? k, p.description, edit, k));
    }
    el.replaceChildren(...rows);
    for (const c of el.querySelectorAll("input, select, textarea")) c.disabled ||= d.readOnly();
  }

  return { render };
}
