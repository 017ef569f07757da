// The desktop as the page holds it: the whole snapshot the stream sent first, with each
// change since applied to it. A change names the version it applies to (`base`); one that
// does not follow the version held cannot be applied, and the page asks for the whole
// snapshot again. What is drawn from the result is what the whole snapshot would draw.

// The snapshot `change` makes of `held`, or null when it does not apply to it.
export function applyChange(held, change) {
  if (!held || change.base !== held.version) return null;
  const next = { ...held };
  for (const [key, value] of Object.entries(change))
    if (key !== "base" && key !== "forms" && key !== "formOrder" && key !== "gone") next[key] = value;
  for (const key of change.gone ?? []) delete next[key];
  const forms = new Map((held.forms ?? []).map((f) => [f.id, f]));
  for (const c of change.forms ?? []) forms.set(c.id, c.form ?? changedForm(forms.get(c.id), c));
  next.forms = (change.formOrder ?? (held.forms ?? []).map((f) => f.id)).map((id) => forms.get(id));
  // A change that names what the page does not hold was made for another snapshot.
  if (next.forms.some((f) => !f || (f.objects ?? []).some((o) => !o))) return null;
  return next;
}

function changedForm(form, change) {
  const next = { ...form, ...change.set };
  for (const key of change.gone ?? []) delete next[key];
  const objects = new Map((form.objects ?? []).map((o) => [o.id, o]));
  for (const id of change.removed ?? []) objects.delete(id);
  for (const o of change.objects ?? []) objects.set(o.id, o);
  next.objects = (change.order ?? (form.objects ?? []).map((o) => o.id)).map((id) => objects.get(id));
  return next;
}
