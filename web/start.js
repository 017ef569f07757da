// The start page: the forms of the Quen directory, each opened by a click. It shows when
// no form is open, and over the forms when the person asks with the status line's button.
const { node } = await import(`./dom.js${new URL(import.meta.url).search}`);

export function createStartPage(parent, token, send, button) {
  const el = node("section", "start-page");
  el.setAttribute("role", "dialog");
  el.setAttribute("aria-label", "Open a form");
  const list = node("ul", "start-forms");
  const trouble = node("p", "start-trouble");
  el.append(node("h1", "start-heading", "Open a form"), list, trouble);
  el.hidden = true;
  parent.append(el);

  let asked = false;
  let noForms = false;

  function show(forms) {
    list.replaceChildren(
      ...forms.map(({ module, title }) => {
        const item = node("li");
        const open = node("button", "start-form");
        open.dataset.module = module;
        open.append(node("span", "start-title", title), node("span", "start-module", module));
        open.addEventListener("click", () => {
          asked = false;
          update();
          send({ kind: "open", module });
        });
        item.append(open);
        return item;
      }),
    );
    trouble.textContent = forms.length ? "" : "The Quen directory holds no forms.";
  }

  // The list is asked for each time the page shows, so that new designs appear.
  async function load() {
    try {
      const res = await fetch(`/forms?token=${encodeURIComponent(token)}`);
      if (!res.ok) throw new Error(String(res.status));
      show(await res.json());
    } catch (e) {
      list.replaceChildren();
      trouble.textContent = `quen serve did not list its forms (${e.message}).`;
    }
  }

  function update() {
    const wanted = asked || noForms;
    if (wanted && el.hidden) load();
    el.hidden = !wanted;
    button.setAttribute("aria-pressed", String(asked));
  }

  button.addEventListener("click", () => {
    asked = !asked;
    update();
  });

  return {
    render(snapshot) {
      noForms = !(snapshot.forms ?? []).length;
      update();
    },
  };
}
