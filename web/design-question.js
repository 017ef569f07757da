// A question the page asks itself, drawn as the host's dialogs are: resolves to the caption
// of the button pressed (Escape presses the last).
const { node } = await import(`./dom.js${new URL(import.meta.url).search}`);

export function ask(text, captions, title = "Design") {
  return new Promise((answer) => {
    const backdrop = node("div", "modal-backdrop design-question");
    const box = node("section", "dialog dialog-question");
    box.dataset.dialog = "design";
    box.setAttribute("role", "dialog");
    box.setAttribute("aria-modal", "true");
    box.setAttribute("aria-label", title);
    const body = node("div", "dialog-body");
    const icon = node("span", "dialog-icon", "?");
    icon.setAttribute("aria-hidden", "true");
    body.append(icon, node("p", "dialog-text", text));
    const buttons = node("div", "dialog-buttons");
    const done = (caption) => {
      window.removeEventListener("keydown", onKey, true);
      backdrop.remove();
      answer(caption);
    };
    const onKey = (e) => {
      e.stopPropagation();
      if (e.key === "Escape") done(captions[captions.length - 1]);
    };
    for (const caption of captions) {
      const b = node("button", "dialog-button", caption);
      b.type = "button";
      b.dataset.caption = caption;
      b.addEventListener("click", () => done(caption));
      buttons.append(b);
    }
    box.append(node("header", "title-bar", title), body, buttons);
    backdrop.append(box);
    document.body.append(backdrop);
    window.addEventListener("keydown", onKey, true);
    buttons.firstChild.focus();
  });
}
