// The merge dialog: a record another user changed since the person began editing it (or, for
// a delete, since they came to it), field by field. Each row shows the value the person began
// from, theirs, the stored one and the merged one; a field both changed is answered there:
// keep mine, take the stored one, or type the value. The host holds the answers and says in
// each snapshot where every merged value comes from, so the dialog is built once and then
// updated in place, keeping the focus and what is being typed.
const { node } = await import(`./dom.js${new URL(import.meta.url).search}`);
const { dialogKey } = await import(`./dialog-keys.js${new URL(import.meta.url).search}`);

let merges = 0; // for the ids that tie the dialog to its text

function button(caption, className) {
  const b = node("button", `dialog-button ${className}`, caption);
  b.type = "button";
  return b;
}

// A row of a field both changed: the answers and the editable merged value.
function askedCell(field, words, send) {
  const cell = node("td", "merge-result");
  const input = node("input", "merge-edit");
  input.type = "text";
  input.spellcheck = false;
  input.setAttribute("aria-label", `${words.result} ${field.name}`);
  input.addEventListener("input", () => send({ kind: "merge", answer: "edit", field: field.name, text: input.value }));
  const keep = button(words.keep, "merge-keep");
  keep.setAttribute("aria-label", `${words.keep} ${field.name}`);
  keep.addEventListener("click", () => send({ kind: "merge", answer: "keep", field: field.name }));
  const take = button(words.take, "merge-take");
  take.setAttribute("aria-label", `${words.take} ${field.name}`);
  take.addEventListener("click", () => send({ kind: "merge", answer: "take", field: field.name }));
  const problem = node("span", "merge-problem");
  problem.id = `merge-problem-${merges}-${field.name}`;
  cell.append(input, keep, take, problem);
  return {
    cell,
    // The host's answer: the merged value, unless the person is typing it; the chosen side.
    show(f) {
      if (document.activeElement !== input) input.value = f.side === "asked" ? (f.typed ?? "") : f.result;
      input.placeholder = f.side === "asked" ? words.asked : "";
      keep.setAttribute("aria-pressed", String(f.side === "mine"));
      take.setAttribute("aria-pressed", String(f.side === "stored"));
      problem.textContent = f.problem ?? "";
      if (f.problem) {
        input.setAttribute("aria-invalid", "true");
        input.setAttribute("aria-describedby", problem.id);
      } else {
        input.removeAttribute("aria-invalid");
        input.removeAttribute("aria-describedby");
      }
    },
  };
}

export function buildMergeDialog(dialog, send, answered) {
  ++merges;
  const { words } = dialog;
  const backdrop = node("div", "modal-backdrop");
  const box = node("section", "dialog dialog-merge");
  box.dataset.dialog = "merge";
  box.setAttribute("role", "dialog");
  box.setAttribute("aria-label", dialog.title);
  box.setAttribute("aria-modal", "true");
  box.append(node("header", "title-bar", dialog.title));
  const body = node("div", "merge-body");
  const text = node("p", "dialog-text", dialog.text);
  text.id = `merge-text-${merges}`;
  box.setAttribute("aria-describedby", text.id);

  const table = node("table", "merge-fields");
  const head = node("tr");
  const columns = dialog.delete ? [words.field, words.began, words.stored] : [words.field, words.began, words.mine, words.stored, words.result];
  for (const c of columns) {
    const th = node("th", "", c);
    th.scope = "col";
    head.append(th);
  }
  table.append(node("thead"), node("tbody"));
  table.tHead.append(head);
  const rows = new Map(); // field name -> { row, asked }
  for (const field of dialog.fields) {
    const row = node("tr", "merge-field");
    row.dataset.field = field.name;
    const name = node("th", "", field.name);
    name.scope = "row";
    row.append(name, node("td", "merge-began", field.began));
    if (!dialog.delete) row.append(node("td", "merge-mine", field.mine));
    row.append(node("td", "merge-stored", field.stored));
    let asked = null;
    if (!dialog.delete) {
      if (field.both) {
        asked = askedCell(field, words, send);
        row.append(asked.cell);
      } else {
        row.append(node("td", "merge-result", field.result));
      }
    }
    table.tBodies[0].append(row);
    rows.set(field.name, { row, asked });
  }
  body.append(text, table);

  const buttons = node("div", "dialog-buttons");
  const post = button(words.post, "default merge-post");
  post.dataset.answer = "post";
  post.addEventListener("click", () => {
    if (post.getAttribute("aria-disabled") === "true") return;
    send({ kind: "merge", answer: "post" });
    answered();
  });
  const cancel = button(words.cancel, "merge-cancel");
  cancel.dataset.answer = "cancel";
  cancel.addEventListener("click", () => {
    send({ kind: "merge", answer: "cancel" });
    answered();
  });
  buttons.append(post, cancel);
  box.append(body, buttons);
  // Keys as in the page's other dialogs; Enter presses Post (once every field has its value),
  // Escape goes on to the host, which cancels. Keys typed into a merged value stay there.
  box.addEventListener("keydown", (e) =>
    dialogKey(e, box, "input, button", () => {
      post.click();
      return true;
    }),
  );
  backdrop.append(box);

  const update = (shown) => {
    for (const f of shown.fields) {
      const r = rows.get(f.name);
      if (!r) continue;
      r.row.dataset.side = f.side;
      if (r.asked) r.asked.show(f);
      else if (!shown.delete) r.row.querySelector(".merge-result").textContent = f.result;
    }
    // Posted only once every field has its value; it stays in the Tab order, as the default.
    post.setAttribute("aria-disabled", String(!shown.ready));
  };
  update(dialog);
  // The first field to answer, else the default button.
  const first = box.querySelector(".merge-keep");
  return { el: backdrop, update, focus: () => (first ?? post).focus() };
}

