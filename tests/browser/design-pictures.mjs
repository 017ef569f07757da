// Approved pictures of design mode at 100% and 200%: the Example form with a button
// selected and dragged beside a sibling, its handles and the guide drawn, and the
// inspector of the selection; taken as pictures.mjs takes them, against the stand-in.
import { readFileSync } from "node:fs";
import { picture, settled } from "./pictures.mjs";
import { startStandIn } from "./design/stand-in.mjs";

const EXAMPLE = JSON.parse(readFileSync(new URL("../../data/designs/Example.json", import.meta.url), "utf8"));

function pictures(zoom) {
  const at = `${zoom * 100}`;
  return {
    name: `the approved pictures of design mode at ${at}%: handles and a guide while dragging, the inspector`,
    async run(check) {
      const { browser, problems } = check;
      const standIn = await startStandIn(EXAMPLE, { tables: { ":Quen:TabText": ["Field1", "Field2"] } });
      try {
        const context = await browser.newContext({ viewport: { width: 1400, height: 1000 }, deviceScaleFactor: 1 });
        await context.addInitScript((z) => localStorage.setItem("quen.zoom", z), String(zoom));
        const page = await context.newPage();
        page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
        await page.goto(standIn.address);
        await page.locator(".design-box").click();
        await page.locator(".design-layer").waitFor();
        const ask = await page.locator('.client [data-name="Ask"]').boundingBox();
        await page.mouse.move(ask.x + 5, ask.y + 5);
        await page.mouse.down();
        // Down beside the answer text, whose left edge the button's meets.
        await page.mouse.move(ask.x + 5, ask.y + 5 + 20 * zoom, { steps: 4 });
        await settled(page);
        await picture(page, `design-drag-${at}`, "[data-form]", 4 * zoom, problems);
        await page.mouse.up();
        await page.mouse.move(0, 0);
        await settled(page);
        await picture(page, `design-inspector-${at}`, ".design-section-inspector", 0, problems);
      } finally {
        await standIn.stop();
      }
    },
  };
}

export default [pictures(1), pictures(2)];
