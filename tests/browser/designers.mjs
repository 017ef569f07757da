// Designers among the people who log in: one whom the users file marks as a designer sees
// the Design box and designs; another sees none, and the server refuses what they post as
// if they had one. The second designer of a form only looks, told who holds it, until the
// holder logs out; two quen serve on one folder share the lock, which goes with a killed one.
// One whose mark is taken away while designing may still leave, giving the lock back. A save
// offers the others showing the form to reopen it, not the designer. A designer who closed
// their page takes the form over at once on coming back, their unsaved work with it; another
// takes it once the holder's page has been gone the grace time, on the other server too.
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { assert, expectText, waitUntil } from "./desktop.mjs";
import { buildDir, startServe } from "./serve.mjs";

const users = { Ann: { password: "apple pie", designer: true }, Bob: { password: "hunter2", designer: true }, Cy: "letmein" };

async function logInTo(check, server, name) {
  const context = await check.browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  page.on("pageerror", (e) => check.problems.push(`page error: ${e.message}`));
  await page.goto(server.address);
  await page.getByLabel("Name").fill(name);
  await page.getByLabel("Password").fill(users[name].password ?? users[name]);
  await page.getByRole("button", { name: "Log in" }).click();
  await page.locator('[data-form][data-title="Example"]').waitFor();
  return page;
}

const designBox = (page) => page.locator('[data-form][data-title="Example"] .design-box');
const reopenBox = (page) => page.locator('[data-form][data-title="Example"] .reopen-box');
const trouble = (page) => page.locator(".design-trouble-text").textContent();

// The page's own post of a design message, with its tab ticket, as a forged one would be.
const postDesign = (page, message) =>
  page.evaluate(async (message) => {
    const script = document.querySelector('script[src*="token="]');
    const ticket = new URL(script.src).searchParams.get("token");
    const res = await fetch("/input", { method: "POST", headers: { "X-Quen-Token": ticket }, body: JSON.stringify(message) });
    return res.status;
  }, message);

export default [
  {
    name: "designers: a person marked as a designer designs; another has no Design box and is refused 403",
    users,
    async run(check) {
      const ann = await logInTo(check, check.server, "Ann");
      await designBox(ann).click();
      await ann.locator(".design-layer").waitFor();
      assert((await trouble(ann)) === "", `Ann, alone, does not hold the form: ${await trouble(ann)}`);

      const cy = await logInTo(check, check.server, "Cy");
      assert(!(await designBox(cy).isVisible()), "a person without the mark sees a Design box");
      const status = await postDesign(cy, { kind: "design", op: "enter", title: "Example" });
      assert(status === 403, `a non-designer's design message answered ${status}`);
      await cy.waitForTimeout(300);
      assert(!(await cy.locator(".design-layer").count()), "the non-designer's form went into design mode");
    },
  },
  {
    name: "designers: a second designer only looks, told who holds the form, until the holder logs out",
    users,
    async run(check) {
      const ann = await logInTo(check, check.server, "Ann");
      await designBox(ann).click();
      await ann.locator(".design-layer").waitFor();
      const bob = await logInTo(check, check.server, "Bob");
      await designBox(bob).click();
      await bob.locator(".design-layer").waitFor();
      await expectText(bob, ".design-trouble-text", "Only looking: Ann is designing this form.");
      const refused = await postDesign(bob, { kind: "design", op: "edit", title: "Example", edits: [{ do: "grid", step: 30 }] });
      assert(refused === 204, `a looking designer's edit answered ${refused}: the refusal is the design entry's`);
      await waitUntil(bob, "the edit refused, naming Ann", () => document.querySelector(".design-told")?.textContent.includes("Ann designs this form"));

      await ann.getByRole("button", { name: "Log out" }).click();
      await ann.getByRole("heading", { name: "Log in to Quen" }).waitFor();
      await designBox(bob).click();
      await waitUntil(bob, "the form out of design mode", () => !document.querySelector(".design-layer"));
      await designBox(bob).click();
      await bob.locator(".design-layer").waitFor();
      await expectText(bob, ".design-trouble-text", "");
    },
  },
  {
    name: "designers: a save offers the other sessions showing the form to reopen it, and not the designer's own form",
    users,
    async run(check) {
      const ann = await logInTo(check, check.server, "Ann");
      const cy = await logInTo(check, check.server, "Cy");
      await designBox(ann).click();
      await ann.locator(".design-layer").waitFor();
      await postDesign(ann, { kind: "design", op: "edit", title: "Example", edits: [{ do: "grid", step: 30 }] });
      await postDesign(ann, { kind: "design", op: "save", title: "Example" });
      await expectText(ann, ".design-told", "Saved.");
      await reopenBox(cy).waitFor({ state: "visible", timeout: 5000 });
      // Both desktops look at the file in the same rhythm: by now Ann's has seen it too.
      await ann.waitForTimeout(1500);
      assert(!(await reopenBox(ann).isVisible()), "the designer's own form offers to reopen after its save");
    },
  },
  {
    name: "designers: one whose mark is taken away while designing may leave, without saving, and gives the lock back",
    users,
    async run(check) {
      const ann = await logInTo(check, check.server, "Ann");
      await designBox(ann).click();
      await ann.locator(".design-layer").waitFor();
      execFileSync(join(buildDir(), "quen"), ["user", "set", "Ann", "--no-designer", "--users", check.server.usersFile]);
      const edit = await postDesign(ann, { kind: "design", op: "edit", title: "Example", edits: [{ do: "grid", step: 30 }] });
      assert(edit === 403, `an edit after the mark went answered ${edit}`);
      const saving = await postDesign(ann, { kind: "design", op: "leave", title: "Example", save: true });
      assert(saving === 403, `a leave that saves after the mark went answered ${saving}`);
      const leaving = await postDesign(ann, { kind: "design", op: "leave", title: "Example", save: false });
      assert(leaving === 204, `a leave without saving after the mark went answered ${leaving}`);
      await waitUntil(ann, "the form out of design mode", () => !document.querySelector(".design-layer"));

      const bob = await logInTo(check, check.server, "Bob");
      await designBox(bob).click();
      await bob.locator(".design-layer").waitFor();
      await expectText(bob, ".design-trouble-text", "");
    },
  },
  {
    name: "designers: a designer who closed their page takes their form over at once on coming back, unsaved work and all, while another still only looks",
    users,
    async run(check) {
      const left = await logInTo(check, check.server, "Ann");
      await designBox(left).click();
      await left.locator(".design-layer").waitFor();
      await postDesign(left, { kind: "design", op: "edit", title: "Example", edits: [{ do: "grid", step: 30 }] });
      await left.locator(".design-unsaved").waitFor();
      const bob = await logInTo(check, check.server, "Bob");
      await designBox(bob).click();
      await expectText(bob, ".design-trouble-text", "Only looking: Ann is designing this form.");
      await left.context().close();

      const back = await logInTo(check, check.server, "Ann");
      await designBox(back).click();
      await back.locator(".design-layer").waitFor();
      await expectText(back, ".design-trouble-text", "");
      await back.locator(".design-unsaved").waitFor();
      assert((await back.locator(".design-grid input").inputValue()) === "30", "Ann's unsaved grid step is lost");
      await back.locator('[data-command="undo"]').click();
      await waitUntil(back, "the edit undone", () => document.querySelector(".design-grid input")?.value === "15");

      await designBox(bob).click();
      await waitUntil(bob, "the form out of design mode", () => !document.querySelector(".design-layer"));
      await designBox(bob).click();
      await expectText(bob, ".design-trouble-text", "Only looking: Ann is designing this form.");
    },
  },
  {
    name: "designers: once the holder's page has been gone the grace time, a designer on another quen serve takes the form",
    users,
    async run(check) {
      const other = await startServe("Example", {}, null, ["--design-grace", "1"], check.server);
      try {
        const ann = await logInTo(check, other, "Ann");
        await designBox(ann).click();
        await ann.locator(".design-layer").waitFor();
        const bob = await logInTo(check, check.server, "Bob");
        await designBox(bob).click();
        await expectText(bob, ".design-trouble-text", "Only looking: Ann is designing this form.");
        await bob.waitForTimeout(2500);
        await designBox(bob).click();
        await waitUntil(bob, "the form out of design mode", () => !document.querySelector(".design-layer"));
        await designBox(bob).click();
        await expectText(bob, ".design-trouble-text", "Only looking: Ann is designing this form.");

        await ann.context().close();
        await bob.waitForTimeout(3000);
        await designBox(bob).click();
        await waitUntil(bob, "the form out of design mode", () => !document.querySelector(".design-layer"));
        await designBox(bob).click();
        await bob.locator(".design-layer").waitFor();
        await expectText(bob, ".design-trouble-text", "");
      } finally {
        await other.stop();
      }
    },
  },
  {
    name: "designers: on two quen serve sharing a folder the second only looks, told who holds the form, until the first is killed",
    users,
    async run(check) {
      const other = await startServe("Example", {}, null, [], check.server);
      try {
        const ann = await logInTo(check, other, "Ann");
        await designBox(ann).click();
        await ann.locator(".design-layer").waitFor();

        const bob = await logInTo(check, check.server, "Bob");
        await designBox(bob).click();
        await bob.locator(".design-layer").waitFor();
        await expectText(bob, ".design-trouble-text", "Only looking: Ann is designing this form.");
        assert(await bob.getByRole("button", { name: "Delete" }).isDisabled(), "a looking designer may delete");

        const { signal } = await other.stop("SIGKILL");
        assert(signal === "SIGKILL", `the other server ended with ${signal}`);
        await designBox(bob).click();
        await waitUntil(bob, "the form out of design mode", () => !document.querySelector(".design-layer"));
        await designBox(bob).click();
        await bob.locator(".design-layer").waitFor();
        await expectText(bob, ".design-trouble-text", "");
        assert(!(await bob.getByRole("button", { name: "Delete" }).isDisabled()), "Bob still only looks");
      } finally {
        await other.stop();
      }
    },
  },
];
