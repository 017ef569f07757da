// Approved pictures of design mode at 100% and 200%, from quen serve --design: the Example
// form with a button selected and dragged beside a sibling, its handles and the guide drawn,
// and the inspector of the selection.
import { atEachZoom, settled } from "./approved-pictures.mjs";

export default atEachZoom({
  name: (at) => `the approved pictures of design mode at ${at}%: handles and a guide while dragging, the inspector`,
  serveArgs: ["--design"],
  async run(page, take, zoom) {
    await page.locator(".design-box").click();
    await page.locator(".design-layer").waitFor();
    await settled(page);
    const ask = await page.locator('.client [data-name="Ask"]').boundingBox();
    await page.mouse.move(ask.x + 5, ask.y + 5);
    await page.mouse.down();
    // Down beside the answer text, whose left edge the button's meets.
    await page.mouse.move(ask.x + 5, ask.y + 5 + 20 * zoom, { steps: 4 });
    await settled(page);
    await take("design-drag", "[data-form]", 4 * zoom);
    await page.mouse.up();
    await page.mouse.move(0, 0);
    await settled(page);
    await take("design-inspector", ".design-section-inspector", 0);
  },
});
