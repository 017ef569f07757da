// Keys inside one of the page's dialogs, as a desktop answers them: Tab and Shift+Tab go round
// the controls that `stops` selects, Space presses the focused button (the browser's own
// press, when the key comes up) and Enter goes to enter(e), which presses the default and
// says whether it took the key. Escape, and every key left, go on to the host.
export function dialogKey(e, box, stops, enter) {
  if (e.ctrlKey || e.altKey || e.metaKey || e.isComposing) return;
  if (e.key === "Tab") {
    const controls = [...box.querySelectorAll(stops)];
    const at = controls.indexOf(document.activeElement);
    const next = (at + (e.shiftKey ? -1 : 1) + controls.length) % controls.length;
    controls[at < 0 ? 0 : next]?.focus();
  } else if (e.key === "Enter") {
    if (!enter(e)) return;
  } else if (e.key === " " && e.target instanceof HTMLButtonElement) {
    e.stopPropagation();
    return;
  } else {
    return;
  }
  e.preventDefault();
  e.stopPropagation();
}
