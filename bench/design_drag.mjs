// A drag of one object over a 500-object form in design mode, step by step, against a
// pointer move over the same form running, side by side in one headless chromium: each
// step's time from the pointer's move to the moved drawing laid out, and the bytes the page
// sends per step and at the release. The page runs against the checks' stand-in for the
// host's design side, so what is measured is the page's own work. STEPS overrides the count.
import { launchChromium } from "../tests/browser/chromium.mjs";
import { startStandIn } from "../tests/browser/design/stand-in.mjs";

const steps = Number(process.env.STEPS ?? 600);
const warmUp = 50;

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

const standIn = await startStandIn(bigForm());
const browser = await launchChromium();
try {
  const page = await (await browser.newContext({ viewport: { width: 1600, height: 1000 } })).newPage();
  let sent = 0;
  page.on("request", (r) => {
    if (r.method() === "POST" && new URL(r.url()).pathname === "/input") sent += Buffer.byteLength(r.postData() ?? "");
  });
  await page.goto(standIn.address);
  await page.locator('.client [data-name="f0_1"]').waitFor();

  // The reference: the pointer moving over the running form, as the page sends it.
  const reference = summary(await timeSteps(page, "f0_1"));

  await page.locator(".design-box").click();
  await page.locator(".design-layer").waitFor();
  const b = await page.locator('.client [data-name="f0_1"]').boundingBox();
  await page.mouse.move(b.x + 10, b.y + 10);
  await page.mouse.down();
  sent = 0;
  const drag = summary(await timeSteps(page, "f0_1"));
  const duringDrag = sent;
  await page.mouse.up();
  await page.waitForTimeout(300);
  const release = sent - duringDrag;
  const one = JSON.stringify(standIn.design().page.children[0].children[1]).length;

  const ms = (v) => v.toFixed(3);
  console.log(`design drag over 500 objects, ${steps} steps, against a pointer move over the running form:`);
  console.log(`  drag step: median ${ms(drag.median)} ms, 99th percentile ${ms(drag.p99)} ms (the frame is 16.7 ms)`);
  console.log(`  reference: median ${ms(reference.median)} ms, 99th percentile ${ms(reference.p99)} ms`);
  console.log(`  ratio of the 99th percentiles: ${(drag.p99 / reference.p99).toFixed(2)}`);
  console.log(`  bytes sent: ${(duringDrag / steps).toFixed(1)} per step, ${release} at the release (one object's design record is ${one})`);
} finally {
  await browser.close();
  await standIn.stop();
}
process.exit(0);
