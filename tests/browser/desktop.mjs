// Helpers for checks: open the served page and find what it draws.
export const TWIPS_PER_PIXEL = 15;

// Opens the page in a new browser context. Errors the page reports go into check.problems,
// which the runner reads after the check.
export async function openDesktop(check, { title = "Example", size = { width: 1024, height: 720 } } = {}) {
  const { browser, server, problems } = check;
  const context = await browser.newContext({ viewport: size });
  const page = await context.newPage();
  const sent = []; // the input messages the page posted, in order
  page.on("request", (r) => {
    if (r.method() === "POST" && new URL(r.url()).pathname === "/input") sent.push(JSON.parse(r.postData()));
  });
  page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
  page.on("console", (m) => {
    if (m.type() === "error") problems.push(`console: ${m.text()}`);
  });
  await page.goto(server.address);
  await page.locator(`[data-form][data-title="${title}"]`).waitFor();
  return { page, context, sent };
}

export function object(page, name) {
  return page.locator(`[data-name="${name}"]`);
}

export async function box(page, name) {
  const b = await object(page, name).boundingBox();
  if (!b) throw new Error(`the page draws no object named ${name}`);
  return b;
}

export async function clickObject(page, name, options = {}) {
  const b = await box(page, name);
  await page.mouse.click(b.x + b.width / 2, b.y + b.height / 2, options);
}

// Clicks the middle of the first thing selector finds.
export async function clickAt(page, selector) {
  const b = await page.locator(selector).first().boundingBox();
  await page.mouse.click(b.x + b.width / 2, b.y + b.height / 2);
}

// Waits until fn() returns true in the page; the message says what never came.
export async function waitUntil(page, what, fn, arg) {
  try {
    await page.waitForFunction(fn, arg, { timeout: 5000 });
  } catch {
    throw new Error(`never saw ${what}`);
  }
}

export async function expectText(page, selector, text) {
  await waitUntil(
    page,
    `${selector} reading ${JSON.stringify(text)}`,
    ([s, t]) => document.querySelector(s)?.textContent === t,
    [selector, text],
  );
}

export function assert(condition, message) {
  if (!condition) throw new Error(message);
}

// The request headers of the page's session, from the context's cookie, and a tab ticket
// of their own.
export async function sessionHeaders(server, context, ticket = "probe") {
  const cookie = (await context.cookies(server.origin)).map((c) => `${c.name}=${c.value}`).join("; ");
  return { Cookie: cookie, "X-Quen-Token": ticket };
}

// The snapshot the session of the context's page streams now. Reading it takes the
// session over from the page, which keeps what it drew last.
export async function currentSnapshot(server, context) {
  const res = await fetch(`${server.origin}/events?token=probe`, { headers: await sessionHeaders(server, context) });
  const reader = res.body.getReader();
  const decoder = new TextDecoder();
  let text = "";
  for (;;) {
    const { done, value } = await reader.read();
    if (done) throw new Error("the event stream ended before a snapshot");
    text += decoder.decode(value, { stream: true });
    const m = text.match(/^event: snapshot\ndata: (.*)\n\n/m);
    if (m) {
      await reader.cancel();
      return JSON.parse(m[1]);
    }
  }
}

// A form of the class library's drop-down whose own list of these items the list tool offers.
export function dropDownForm(items) {
  return {
    title: "Long list",
    classForm: ":Quen:Corvane",
    window: { x: 0, y: 0 },
    page: {
      w: 6000,
      h: 2000,
      children: [
        { type: "button", name: "_DL_own", x: 100, y: 100, w: 900, h: 300, text: "v" },
        {
          type: "field", name: "ListField", display: "dropdown", x: 100, y: 600, w: 2600, h: 300,
          children: [{ type: "list", name: "List", visible: false, items }],
        },
      ],
    },
  };
}
