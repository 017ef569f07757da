// The page is streamed the whole snapshot once, then only what changed. What it draws from
// those changes must be what the whole snapshot draws: after a run of inputs over the
// demonstration (a tool opened and closed, a question, a month turned, edit mode, pointer
// moves), the page is loaded again, which draws the current whole snapshot from nothing,
// and both drawings must be the same.
import { DEMO, tourDemonstration } from "./demonstration-tour.mjs";
import { assert, openDesktop } from "./desktop.mjs";

// The version drawn once nothing more comes, and the drawing: the desktop, its dialogs and
// the status line.
async function drawing(page) {
  let version = "";
  for (let quiet = 0; quiet < 3; ) {
    await page.waitForTimeout(250);
    const now = await page.evaluate(() => document.body.dataset.version);
    quiet = now === version ? quiet + 1 : 0;
    version = now;
  }
  // Attributes in name order: the order they were set in is the drawing's history, not
  // what it shows.
  const html = await page.evaluate(() => {
    const write = (n) => {
      if (n.nodeType === Node.TEXT_NODE) return n.textContent;
      if (n.nodeType !== Node.ELEMENT_NODE) return "";
      const attributes = [...n.attributes].map((a) => `${a.name}="${a.value}"`).sort().join(" ");
      return `<${n.localName} ${attributes}>${[...n.childNodes].map(write).join("")}</${n.localName}>`;
    };
    return ["[data-desktop]", "[data-dialog]", "[data-status]"].map((s) => (document.querySelector(s) ? write(document.querySelector(s)) : "")).join("\n");
  });
  // Each load of the page has a tab ticket of its own, which its picture addresses carry.
  return { version, html: html.replaceAll(/token=[0-9a-f]+/g, "token=") };
}

export default [
  {
    name: "what the page draws from the changes it is sent is what the whole snapshot draws",
    module: "Pravel",
    async run(check) {
      const { page } = await openDesktop(check, { title: "quenexample", size: { width: 1400, height: 1000 } });
      const first = Number(await page.evaluate(() => document.body.dataset.version));
      await tourDemonstration(page);
      await page.keyboard.type("xy");
      for (const name of ["_DL_¬63", "_DDate_¬71"]) {
        const b = await page.locator(`[data-name="${name}"]`).first().boundingBox();
        await page.mouse.move(b.x + 2, b.y + 2, { steps: 4 });
      }
      // Away from the forms: the page loaded again may be told of the pointer where it stands.
      await page.mouse.move(0, 0);
      const byChanges = await drawing(page);
      assert(Number(byChanges.version) > first + 10, `only versions ${first} to ${byChanges.version} were drawn`);

      await page.reload();
      await page.locator(DEMO).waitFor();
      const whole = await drawing(page);
      assert(whole.version === byChanges.version, `the reload drew version ${whole.version}, not ${byChanges.version}`);
      if (whole.html !== byChanges.html) {
        let at = 0;
        while (whole.html[at] === byChanges.html[at]) at++;
        throw new Error(
          `the drawings differ at character ${at}:\n  from changes: …${byChanges.html.slice(at - 80, at + 120)}\n  whole:        …${whole.html.slice(at - 80, at + 120)}`,
        );
      }
    },
  },
];
