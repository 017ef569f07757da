// Takes the pictures of docs/designer.md from the real server, into docs/images/: the
// designer on the demonstration form with a class instance selected, its inspector and its
// place in the object tree, and a second designer who only looks while another holds the
// Example form. Builds nothing; QUEN_BUILD_DIR names
// the build (default this checkout's build/). Look at each picture before committing it.
import { mkdirSync } from "node:fs";
import { launchChromium } from "../tests/browser/chromium.mjs";
import { startServe } from "../tests/browser/serve.mjs";

const images = new URL("../docs/images/", import.meta.url);
mkdirSync(images, { recursive: true });
const file = (name) => new URL(name, images).pathname;

const people = { Ann: { password: "apple pie", designer: true }, Bob: { password: "hunter2", designer: true } };

async function designing(browser, address, person, title = "Example") {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, deviceScaleFactor: 1 });
  const page = await context.newPage();
  page.on("pageerror", (e) => console.error(`page error: ${e.message}`));
  await page.goto(address);
  if (person) {
    await page.getByLabel("Name").fill(person);
    await page.getByLabel("Password").fill(people[person].password);
    await page.getByRole("button", { name: "Log in" }).click();
  }
  await page.locator(`[data-form][data-title="${title}"] .design-box`).click();
  await page.locator(".design-layer").waitFor();
  await page.waitForTimeout(300);
  return page;
}

const browser = await launchChromium();
const demonstration = await startServe("Pravel", {}, null, ["--design"]);
const first = await startServe("Example", {}, people);
const second = await startServe("Example", {}, null, [], first);
try {
  // A drop-down instance of the demonstration selected.
  const developer = await designing(browser, demonstration.address, null, "quenexample");
  const instance = await developer.locator('.client [data-name="_DL_¬63"]').boundingBox();
  await developer.mouse.click(instance.x + 3, instance.y + 3);
  await developer.waitForTimeout(500);
  await developer.mouse.move(0, 0);
  await developer.screenshot({ path: file("designer.png") });

  const ann = await designing(browser, first.address, "Ann");

  const bob = await designing(browser, second.address, "Bob");
  const ask = await bob.locator('.client [data-name="Ask"]').boundingBox();
  await bob.mouse.click(ask.x + 5, ask.y + 5);
  await bob.waitForTimeout(300);
  const form = await bob.locator('[data-form][data-title="Example"]').boundingBox();
  const panel = await bob.locator(".design-panel").boundingBox();
  await bob.screenshot({
    path: file("designer-looking.png"),
    clip: { x: form.x - 4, y: 0, width: panel.x + panel.width - form.x + 4, height: form.y + form.height + 8 },
  });
} finally {
  await browser.close();
  await second.stop();
  await first.stop();
  await demonstration.stop();
}
process.exit(0);
