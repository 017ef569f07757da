// A drag of one object over a 500-object form in design mode, step by step, against a
// pointer move over the same form running, side by side in one headless chromium, on two
// hosts: quen serve --design on the form's design file, and the checks' stand-in for the
// host's design side (which measures the page's own work alone). For each: each step's time
// from the pointer's move to the moved drawing laid out, the bytes the page sends per step
// and at the release, and the bytes the host streams back for each drag (the change of the
// snapshot that the drag's edit makes). QUEN_BUILD_DIR names the build (default this
// checkout's build/); STEPS overrides the count of steps, DRAGS that of drags.
import { launchChromium } from "../tests/browser/chromium.mjs";
import { startStandIn } from "../tests/browser/design/stand-in.mjs";
import { startServe } from "../tests/browser/serve.mjs";

const steps = Number(process.env.STEPS ?? 600);
const drags = Number(process.env.DRAGS ?? 20);
const warmUp = 50;
const DRAGGED = "f0_1";

// 20 boxes of 24 fields and texts each, and the boxes: 500 objects on the page.
function bigForm() {
  const boxes = [];
  for (let b = 0; b < 20; b++) {
    const children = [];
    for (let i = 0; i < 24; i++)
      children.push(i % 2 ? { type: "field", name: `f${b}_${i}`, x: 60 + (i % 4) * 600, y: 60 + Math.floor(i / 4) * 330, w: 540, h: 300, frame: "inside3d" } : { type: "text", name: `t${b}_${i}`, x: 60 + (i % 4) * 600, y: 60 + Math.floor(i / 4) * 330, w: 540, h: 255, text: `Text ${i}` });
    boxes.push({ type: "box", name: `box${b}`, x: 150 + (b % 5) * 2550, y: 150 + Math.floor(b / 5) * 2250, w: 2490, h: 2100, frame: "single", children });
  }
  return { title: "Big", window: { x: 150, y: 150 }, page: { w: 13000, h: 9300, children: boxes } };
}

// Per step times, in ms, of pointer moves dispatched in the page, each followed by a
// read of the dragged element's place, which lays the page out.
async function timeSteps(page, name) {
  return page.evaluate(
    ([name, steps, warmUp]) => {
      const el = document.querySelector(`.client [data-name="${name}"]`);
      const r = el.getBoundingClientRect();
      const times = [];
      for (let i = 0; i < warmUp + steps; i++) {
        const start = performance.now();
        window.dispatchEvent(new MouseEvent("mousemove", { clientX: r.x + 10 + (i % 200), clientY: r.y + 10 + (i % 50), bubbles: true }));
        el.getBoundingClientRect();
        if (i >= warmUp) times.push(performance.now() - start);
      }
      return times;
    },
    [name, steps, warmUp],
  );
}

const summary = (times) => {
  times.sort((a, b) => a - b);
  const q = (p) => times[Math.min(times.length - 1, Math.floor(p * times.length))];
  return { median: q(0.5), p99: q(0.99) };
};

// Waits until the host's stream has been quiet for a while: the drag's change has come.
async function quiet(page, streamed) {
  for (let last = -1; last !== streamed(); ) {
    last = streamed();
    await page.waitForTimeout(250);
  }
}

async function measure(browser, address) {
  const context = await browser.newContext({ viewport: { width: 1600, height: 1000 } });
  const page = await context.newPage();
  let sent = 0;
  page.on("request", (r) => {
    if (r.method() === "POST" && new URL(r.url()).pathname === "/input") sent += Buffer.byteLength(r.postData() ?? "");
  });
  // What the host streams, as the page's event source receives it, and the dragged object's
  // entry as the last change that held it gave it.
  let streamed = 0;
  let entry = 0;
  const cdp = await context.newCDPSession(page);
  await cdp.send("Network.enable");
  cdp.on("Network.eventSourceMessageReceived", (m) => {
    streamed += Buffer.byteLength(m.data);
    if (m.eventName !== "diff") return;
    for (const form of JSON.parse(m.data).forms ?? [])
      for (const o of form.objects ?? []) if (o.name === DRAGGED) entry = Buffer.byteLength(JSON.stringify(o));
  });
  await page.goto(address);
  await page.locator(`.client [data-name="${DRAGGED}"]`).waitFor();

  // The reference: the pointer moving over the running form, as the page sends it.
  const reference = summary(await timeSteps(page, DRAGGED));

  await page.locator(".design-box").click();
  await page.locator(".design-layer").waitFor();
  await quiet(page, () => streamed);
  const b = await page.locator(`.client [data-name="${DRAGGED}"]`).boundingBox();
  await page.mouse.move(b.x + 10, b.y + 10);
  await page.mouse.down();
  sent = 0;
  const drag = summary(await timeSteps(page, DRAGGED));
  const duringDrag = sent;
  // Released one grid step from where it was pressed, inside its box, so that the drag is a
  // move and not a move into another box.
  await page.mouse.move(b.x + 10 + 15, b.y + 10);
  const before = { sent, streamed };
  await page.mouse.up();
  await quiet(page, () => streamed);
  const first = { sent: sent - before.sent, streamed: streamed - before.streamed };

  // More drags of the same object, each one edit of the design, each a few steps long.
  const again = { sent, streamed };
  for (let i = 0; i < drags; i++) {
    const at = await page.locator(`.client [data-name="${DRAGGED}"]`).boundingBox();
    await page.mouse.move(at.x + 10, at.y + 10);
    await page.mouse.down();
    await page.mouse.move(at.x + 10 + (i % 2 ? -15 : 15), at.y + 10, { steps: 3 });
    await page.mouse.up();
    await quiet(page, () => streamed);
  }
  await context.close();
  return {
    drag,
    reference,
    perStep: duringDrag / steps,
    release: first.sent,
    back: first.streamed,
    sentPerDrag: (sent - again.sent) / drags,
    backPerDrag: (streamed - again.streamed) / drags,
    entry,
  };
}

const design = bigForm();
const one = JSON.stringify(design.page.children[0].children[1]).length;
const browser = await launchChromium();
const standIn = await startStandIn(design);
const server = await startServe("Big", { Big: design }, null, ["--design"]);
try {
  const ms = (v) => v.toFixed(3);
  console.log(`design drag over 500 objects, ${steps} steps and ${drags} drags more, against a pointer move over the running form:`);
  for (const [name, address] of [
    ["quen serve --design", server.address],
    ["stand-in", standIn.address],
  ]) {
    const m = await measure(browser, address);
    console.log(`${name}:`);
    console.log(`  drag step: median ${ms(m.drag.median)} ms, 99th percentile ${ms(m.drag.p99)} ms (the frame is 16.7 ms)`);
    console.log(`  reference: median ${ms(m.reference.median)} ms, 99th percentile ${ms(m.reference.p99)} ms`);
    console.log(`  ratio of the 99th percentiles: ${(m.drag.p99 / m.reference.p99).toFixed(2)}`);
    console.log(`  bytes sent: ${m.perStep.toFixed(1)} per step, ${m.release} at the release; ${m.sentPerDrag.toFixed(1)} per drag after`);
    console.log(`  bytes streamed back: ${m.back} for the drag, ${m.backPerDrag.toFixed(1)} per drag after`);
    console.log(`  one object: its design record ${one} bytes, its entry in a change ${m.entry || "never sent alone"}`);
  }
} finally {
  await browser.close();
  await standIn.stop();
  await server.stop();
}
process.exit(0);
