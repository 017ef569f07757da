// The findings of the checker on the form being designed, listed with the object each
// concerns and how grave it is; a click on one selects that object (whose badge on the form
// says the same on hover).
const { node } = await import(`./dom.js${new URL(import.meta.url).search}`);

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
      const errors = findings.filter((f) => (f.severity ?? "error") === "error").length;
      heading.textContent = findings.length ? `Findings (${findings.length}, ${errors} ${errors === 1 ? "error" : "errors"})` : "Findings: none";
      list.replaceChildren(
        ...findings.map((f) => {
          const li = node("li", `design-finding ${f.severity ?? "error"}`, f.path ? `${f.path}: ${f.message}` : f.message);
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
