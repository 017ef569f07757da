// People: with --users, a browser logs in through the page's form. A wrong password is refused
// with a clear message, the right one opens the person's own desktop, which names them; a
// record one person edits is refused to the other with the holder's name; logging out ends
// the desktop and its cookie admits no one.
import { assert, expectText, waitUntil } from "./desktop.mjs";
import { colours } from "./sessions.mjs";

const users = { Ann: "apple pie", Bob: "hunter2" };

// A browser of its own at the login page. Refused logins answer with an error status, which
// the browser's console reports; only the page's own errors are problems.
async function loginPage(check) {
  const context = await check.browser.newContext({ viewport: { width: 1024, height: 720 } });
  const page = await context.newPage();
  page.on("pageerror", (e) => check.problems.push(`page error: ${e.message}`));
  await page.goto(check.server.address);
  await page.getByRole("heading", { name: "Log in to Quen" }).waitFor();
  return { context, page };
}

async function logIn(page, name, password) {
  await page.getByLabel("Name").fill(name);
  await page.getByLabel("Password").fill(password);
  await page.getByRole("button", { name: "Log in" }).click();
}

async function logInTo(check, name, title) {
  const person = await loginPage(check);
  await logIn(person.page, name, users[name]);
  await person.page.locator(`[data-form][data-title="${title}"]`).waitFor();
  return person;
}

export default [
  {
    name: "a person logs in through the login page, refused first for a wrong password",
    users,
    async run(check) {
      const { page, context } = await loginPage(check);
      await logIn(page, "Ann", "apple tart");
      await expectText(page, "[data-login-message]", "Wrong name or password. You may try again in 1 second.");
      assert((await page.getByLabel("Name").inputValue()) === "Ann", "the login page forgot the name");
      assert(!(await context.cookies()).length, "a refused login set a cookie");
      await page.waitForTimeout(1100);
      await logIn(page, "Ann", "apple pie");
      await page.locator('[data-form][data-title="Example"]').waitFor();
      await expectText(page, "[data-person-name]", "Ann");
      assert(await page.getByRole("button", { name: "Log out" }).isVisible(), "no Log out button shows");
    },
  },
  {
    name: "a record one person edits is refused to the other, naming who edits it",
    module: "Colours",
    designs: { Colours: colours },
    users,
    async run(check) {
      const ann = await logInTo(check, "Ann", "Colours");
      const bob = await logInTo(check, "Bob", "Colours");
      const editFirst = async (page) => {
        const first = await page.locator('[data-name="words"]').first().boundingBox();
        await page.mouse.click(first.x + first.width / 2, first.y + first.height / 2);
        await page.keyboard.press("F9");
        await page.keyboard.type("x");
      };
      await editFirst(ann.page);
      await editFirst(bob.page);
      await waitUntil(bob.page, "the locked dialog naming Ann", () =>
        document.querySelector("[data-dialog]")?.textContent.includes("Ann is editing it"));
    },
  },
  {
    name: "logging out ends the desktop and its cookie admits no one",
    users,
    async run(check) {
      const ann = await logInTo(check, "Ann", "Example");
      const bob = await logInTo(check, "Bob", "Example");
      const cookie = (await ann.context.cookies()).map((c) => `${c.name}=${c.value}`).join("; ");
      await ann.page.getByRole("button", { name: "Log out" }).click();
      await ann.page.getByRole("heading", { name: "Log in to Quen" }).waitFor();
      await ann.page.reload();
      await ann.page.getByRole("heading", { name: "Log in to Quen" }).waitFor();
      const refused = await fetch(`${check.server.origin}/events?token=probe`, { headers: { Cookie: cookie } });
      assert(refused.status === 403, `the logged-out cookie's stream answered ${refused.status}`);
      await expectText(bob.page, "[data-person-name]", "Bob");
      assert(await bob.page.locator('[data-form][data-title="Example"]').isVisible(), "Bob's desktop went too");
    },
  },
];
