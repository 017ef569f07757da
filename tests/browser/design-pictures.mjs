// Approved pictures of design mode at 100% and 200%, from quen serve --design: the Example
// form with a button selected and dragged beside a sibling, its handles and the guide drawn,
// and the inspector of the selection; taken as pictures.mjs takes them.
import { picture, settled } from "./pictures.mjs";

function pictures(zoom) {
  const at = `${zoom * 100}`;
  return {
    name: `the approved pictures of design mode at ${at}%: handles and a guide while dragging, the inspector`,
    serveArgs: ["--design"],
    async run(check) {
      const { browser, server, problems } = check;
      const context = await browser.newContext({ viewport: { width: 1400, height: 1000 }, deviceScaleFactor: 1 });
      await context.addInitScript((z) => localStorage.setItem("quen.zoom", z), String(zoom));
      const page = await context.newPage();
      page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
      await page.goto(server.address);
      await page.locator(".design-box").click();
      await page.locator(".design-layer").waitFor();
      await settled(page);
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
    },
  };
}

export default [pictures(1), pictures(2)];
