// The findings of the checker on the form being designed, listed; a click on one selects
// the object it concerns (whose badge on the form says the same on hover).
function node(tag, className, text) {
  const el = document.createElement(tag);
  if (className) el.className = className;
  if (text !== undefined) el.textContent = text;
  return el;
}

export function createFindings(el, current) {
  let shown = "";
  const heading = node("h3", "", "Findings");
  const list = node("ul", "design-findings");
  el.append(heading, list);
  return {
    render(d) {
      const findings = d?.model().design.findings ?? [];
      const key = JSON.stringify(findings);
      if (key === shown) return;
      shown = key;
      heading.textContent = findings.length ? `Findings (${findings.length})` : "Findings: none";
      list.replaceChildren(
        ...findings.map((f) => {
          const li = node("li", "design-finding", f.message);
          li.dataset.finding = f.id ?? "";
          li.addEventListener("click", () => {
            const designer = current();
            if (f.id && designer?.model().has(f.id)) designer.select([f.id]);
          });
          return li;
        }),
      );
    },
  };
}
