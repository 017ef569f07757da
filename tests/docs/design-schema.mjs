// docs/design.schema.json against the design loader: every shipped design (those of a new
// project too) validates, every broken design fails, and for each case the built
// `quen check` reaches the same verdict by the loader alone (run on a schema that takes
// everything), so the schema neither refuses what the loader takes nor passes what it
// refuses; with the published schema, quen check refuses what either refuses. The class reference, docs/classes.md, has a section for every
// class of the class form, and each of its design fragments validates and passes
// `quen check`. QUEN_BUILD_DIR names the build (default build/). Exits non-zero when a
// check fails.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import Ajv from "ajv";

const root = new URL("../../", import.meta.url).pathname;
const quen = join(process.env.QUEN_BUILD_DIR ?? join(root, "build"), "quen");
const readJson = (file) => JSON.parse(readFileSync(file, "utf8"));

const ajv = new Ajv({ allErrors: true, strict: true });
// Shown by editors in place of the bare pattern when a value does not match it.
ajv.addKeyword("patternErrorMessage");
const validate = ajv.compile(readJson(join(root, "docs/design.schema.json")));

const page = (...children) => ({ title: "T", page: { w: 100, h: 100, children } });
const box = (keys) => page({ type: "box", name: "b", ...keys });

// Each design with whether the schema takes it and, where the loader differs, whether the
// loader does.
const cases = [
  ["the smallest design", { title: "T", page: {} }, true],
  ["kinds, colours, frames and displays in any letter case",
    page({ type: "Box", color: "GREY", frame: "Inside3D" }, { type: "FIELD", display: "CheckBox" }), true],
  ["every key that any kind takes", page({
    type: "box", name: "b", x: -5, y: 0, w: 10, h: 10, visible: false, color: [0, 128, 255],
    frame: "single", font: { family: "Arial", size: 9, bold: true, italic: false }, text: "t",
    value: "v", comment: ["any", 1], children: [{ type: "text" }] }), true],
  ["the keys of a kind on that kind", page(
    { type: "field", display: "dropdown", table: ":Quen:TABTEXT.DB", field: "Text",
      children: [{ type: "list", name: "List", items: ["a", ""] }] },
    { type: "field", display: "CHECKBOX", checked: "J", unchecked: "N" },
    { type: "tableFrame", table: ":Quen:TABTEXT.DB", grid: [1, 2, 3] },
    { type: "bitmap", picture: "a.svg" }), true],
  ["every kind of object", page(...["box", "text", "field", "button", "bitmap", "line", "list",
    "tableFrame", "record", "header"].map((type) => ({ type }))), true],
  ["a window of every key", { title: "T", window: { x: 0, y: -10, frame: "dialog", titleBar: false,
    modal: true, shown: false }, page: {} }, true],
  ["an empty window frame is the normal one", { title: "T", window: { frame: "" }, page: {} }, true],
  ["a page that names its kind and its name", { title: "T", page: { type: "PAGE", name: "P" } }, true],
  ["keys of the modules' own at the top", { title: "T", classForm: ":Quen:Corvane", mine: {}, page: {} }, true],
  ["transparent", box({ color: "Transparent" }), true],

  ["a design that is no object", [], false],
  ["an empty title", { title: "", page: {} }, false],
  ["a title that is no text", { title: 3, page: {} }, false],
  ["a page that is no object", { title: "T", page: [] }, false],
  ["a page of another kind", { title: "T", page: { type: "box" } }, false],
  ["an unknown key on the page", { title: "T", page: { colour: "red" } }, false],
  ["a window that is no object", { title: "T", window: true, page: {} }, false],
  ["an unknown window frame", { title: "T", window: { frame: "sizable" }, page: {} }, false],
  ["a window flag that is text", { title: "T", window: { modal: "yes" }, page: {} }, false],
  ["a window corner that is no whole number", { title: "T", window: { x: 1.5 }, page: {} }, false],
  ["an object without its kind", page({ name: "b" }), false],
  ["an object that is no object", page("box"), false],
  ["children that are no list", box({ children: {} }), false],
  ["a position beyond a whole number's range", box({ w: 2147483648 }), false],
  ["a size beyond the limit of twips", box({ h: 1000001 }), false],
  ["a size at the limit of twips, either way", box({ w: -1000000, h: 1000000 }), true],
  ["a flag that is a number", box({ visible: 0 }), false],
  ["a colour of two parts", box({ color: [1, 2] }), false],
  ["a colour part above 255", box({ color: [0, 0, 256] }), false],
  ["a colour part that is a fraction", box({ color: [0, 0.5, 0] }), false],
  ["a grid colour by name", page({ type: "tableFrame", grid: "black" }), false],
  ["a grid on a box", box({ grid: [0, 0, 0] }), false],
  ["a display on a text", page({ type: "text", display: "plain" }), false],
  ["check values on a plain field", page({ type: "field", checked: "Y" }), false],
  ["check values on a drop-down field", page({ type: "field", display: "dropdown", unchecked: "N" }), false],
  ["items on a field", page({ type: "field", items: ["a"] }), false],
  ["a picture on a box", box({ picture: "a.svg" }), false],
  ["a table on a box", box({ table: ":Quen:TABTEXT.DB" }), false],
  ["a column on a table frame", page({ type: "tableFrame", field: "Text" }), false],
  ["a column on a text", page({ type: "text", field: "Text" }), false],
  ["a picture on the page", { title: "T", page: { picture: "a.svg" } }, false],
  ["an unknown frame style", box({ frame: "double" }), false],
  ["an unknown display", page({ type: "field", display: "radio" }), false],
  ["a font that is no object", box({ font: "Arial" }), false],
  ["a font size that is text", box({ font: { size: "8" } }), false],
  ["items that are not all texts", page({ type: "list", items: ["a", 1] }), false],
  ["a text that is a number", box({ text: 5 }), false],
  ["a picture in a folder", page({ type: "bitmap", picture: "sub/x.svg" }), false],
  ["a picture behind a backslash", page({ type: "bitmap", picture: "sub\\x.svg" }), false],
  ["an unknown key deep down", page({ type: "box", children: [{ type: "text", txt: "hi" }] }), false],
  ...["box", "text", "field", "button", "bitmap", "line", "list", "tableFrame", "record", "header"].map(
    (type) => [`an unknown key on a ${type}`, page({ type, colour: "red" }), false]),
  ["an unknown key on a check box field", page({ type: "field", display: "checkbox", colour: "red" }), false],
  ["a grid on a check box field", page({ type: "field", display: "checkbox", grid: [0, 0, 0] }), false],
  ["items on a check box field", page({ type: "field", display: "checkbox", items: ["a"] }), false],
  ["a kind that is no text", page({ type: 5 }), false],
  ["a display that is no text, beside check values", page({ type: "field", display: 1, checked: "Y" }), false],
];

let passed = 0;
let failed = 0;
function report(name, problem) {
  if (problem) {
    console.log(`not ok - ${name}\n  ${problem.replaceAll("\n", "\n  ")}`);
    failed++;
  } else {
    console.log(`ok - ${name}`);
    passed++;
  }
}
const schemaSays = (design) => (validate(design) ? null : ajv.errorsText(validate.errors));

// The error findings of quen check, by file name, for all the files at once: with the
// published schema, or with the schema file given.
function checkErrors(files, schemaFile) {
  let out;
  const env = { ...process.env };
  if (schemaFile) env.QUEN_DESIGN_SCHEMA = schemaFile;
  try {
    out = execFileSync(quen, ["check", ...files], { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"], env });
  } catch (e) {
    if (e.status !== 1) throw new Error(`${quen} check failed to run: ${e.stderr ?? e.message}`);
    out = e.stdout;
  }
  const errors = new Map();
  for (const line of out.split("\n")) {
    const file = line.replace(/:\d+:\d+: .*$/, "");
    if (line.includes(": error: ")) errors.set(file, `${errors.get(file) ?? ""}${line}\n`);
  }
  return errors;
}

const work = mkdtempSync(join(tmpdir(), "quen-schema-"));
// A schema that takes every design leaves quen check to the loader alone.
const takesAll = join(work, "takes-all.schema.json");
writeFileSync(takesAll, JSON.stringify({ $schema: "http://json-schema.org/draft-07/schema#" }));
try {
  const shipped = join(root, "data/designs");
  // The designs quen new writes into a project ship as well.
  for (const dir of [shipped, join(root, "new-project/forms")])
    for (const file of readdirSync(dir).filter((f) => f.endsWith(".json")).sort()) {
      const problem = schemaSays(readJson(join(dir, file)));
      report(`the shipped design ${file} validates`, problem && `the schema refuses it: ${problem}`);
    }

  // The broken fixtures with what the loader says of each; a design whose fault only its
  // open finds has none.
  const brokenDir = join(root, "tests/fixtures/designs/broken");
  const loaderFault = {
    "no-title.json": 'a design needs a "title"',
    "no-page.json": 'a design needs a "page"',
    "unknown-kind.json": 'there is no kind of object called "gizmo"',
    "text-for-a-number.json": '"x" must be a whole number',
    "unknown-colour.json": 'unknown colour "mauve"',
    "misspelt-key.json": 'unknown key "colour"',
    "picture-outside.json": "a picture is a plain file name",
    "class-form-number.json": null,
  };
  const brokenFiles = readdirSync(brokenDir).filter((f) => f.endsWith(".json")).sort();
  const brokenErrors = checkErrors(brokenFiles.map((f) => join(brokenDir, f)), takesAll);
  const brokenRefused = checkErrors(brokenFiles.map((f) => join(brokenDir, f)));
  for (const file of brokenFiles) {
    const problems = [];
    if (!schemaSays(readJson(join(brokenDir, file)))) problems.push("the schema accepts it");
    if (!(file in loaderFault)) problems.push("the test does not say what the loader finds in it");
    const expected = loaderFault[file];
    const found = brokenErrors.get(file) ?? "";
    if (expected && !found.includes(expected))
      problems.push(`quen check should find ${JSON.stringify(expected)}; it said: ${found || "nothing"}`);
    if (expected === null && found) problems.push(`the loader refuses it: ${found}`);
    if (!brokenRefused.has(file)) problems.push("quen check with the schema takes it");
    report(`the broken design ${file} fails`, problems.join("\n") || null);
  }

  const files = cases.map((_, i) => join(work, `case${i}.json`));
  cases.forEach(([, design], i) => writeFileSync(files[i], JSON.stringify(design)));
  const loaderErrors = checkErrors(files, takesAll);
  const checkRefuses = checkErrors(files);
  cases.forEach(([name, design, valid, loaderTakes = valid], i) => {
    const problems = [];
    const schema = schemaSays(design);
    if (valid && schema) problems.push(`the schema refuses it: ${schema}`);
    if (!valid && !schema) problems.push("the schema accepts it");
    const loader = loaderErrors.get(`case${i}.json`);
    if (loaderTakes && loader) problems.push(`the loader refuses it: ${loader}`);
    if (!loaderTakes && !loader) problems.push("the loader takes it");
    const refused = checkRefuses.get(`case${i}.json`);
    if (valid && loaderTakes && refused) problems.push(`quen check with the schema refuses it: ${refused}`);
    if (!(valid && loaderTakes) && !refused) problems.push("quen check with the schema takes it");
    report(`${valid ? "takes" : "refuses"} ${name}`, problems.join("\n") || null);
  });

  // The class reference: a section per class object of the class form (a box holding a
  // label), and fragments that a form can use as they stand.
  const reference = readFileSync(join(root, "docs/classes.md"), "utf8");
  const sections = new Set([...reference.matchAll(/^## (\S+)$/gm)].map((m) => m[1]));
  const classes = [];
  (function walk(o) {
    if (o.type === "box" && o.children?.some((c) => c.type === "text" && c.text === o.name)) classes.push(o.name);
    for (const c of o.children ?? []) walk(c);
  })(readJson(join(shipped, "Corvane.json")).page);
  for (const cls of classes)
    report(`the class reference has a section for ${cls}`, sections.has(cls) ? null : "it has none");

  const fragments = [...reference.matchAll(/^## (\S+)$|^```json\n([\s\S]*?)^```$/gm)]
    .reduce((acc, m) => (m[1] ? (acc.section = m[1]) : acc.list.push([acc.section, m[2]]), acc), { list: [] })
    .list.filter(([, text]) => text.trimStart().startsWith('{"type"'));
  const fragmentFiles = fragments.map((_, i) => join(work, `fragment${i}.json`));
  const fragmentDesigns = fragments.map(([, text]) => ({
    title: "Fragment", classForm: ":Quen:Corvane", page: { w: 9000, h: 6000, children: [JSON.parse(text)] } }));
  fragmentDesigns.forEach((d, i) => writeFileSync(fragmentFiles[i], JSON.stringify(d)));
  const fragmentErrors = checkErrors(fragmentFiles);
  // An abstract class's fragment shows the mistake that quen check reports.
  const abstract = new Set(["BMessage"]);
  fragments.forEach(([section], i) => {
    const problems = [];
    const schema = schemaSays(fragmentDesigns[i]);
    if (schema) problems.push(`the schema refuses it: ${schema}`);
    const found = fragmentErrors.get(`fragment${i}.json`);
    if (abstract.has(section)) {
      if (!found?.includes("the class is abstract")) problems.push(`quen check finds ${found ?? "nothing"}, not the abstract class`);
      report(`the fragment of the abstract ${section} in the class reference is found by quen check`, problems.join("\n") || null);
      return;
    }
    if (found) problems.push(`quen check finds: ${found}`);
    report(`the fragment of ${section} in the class reference is a sound design`, problems.join("\n") || null);
  });
} finally {
  rmSync(work, { recursive: true, force: true });
}

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
