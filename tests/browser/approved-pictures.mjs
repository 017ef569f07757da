// Pictures held against approved ones. Each picture is taken into artifacts/pictures/ and
// compared pixel by pixel with the approved one in pictures/; a difference fails the check
// and leaves NAME.diff.png beside the picture. QUEN_APPROVE=1 takes the new pictures as the
// approved ones (see docs/web.md).
import { copyFileSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import pixelmatch from "pixelmatch";
import { PNG } from "pngjs";

const approvedDir = new URL("./pictures/", import.meta.url);
const takenDir = new URL("./artifacts/pictures/", import.meta.url);
const approving = process.env.QUEN_APPROVE === "1";

// How far a pixel's colour may stray before it counts as different (pixelmatch's scale, 0
// to 1); anti-aliased edge pixels are let pass, as font smoothing may place them.
const THRESHOLD = 0.1;

function compare(name, file) {
  const approved = new URL(`${name}.png`, approvedDir);
  const diffFile = new URL(`${name}.diff.png`, takenDir).pathname;
  rmSync(diffFile, { force: true });
  if (approving) {
    mkdirSync(approvedDir, { recursive: true });
    copyFileSync(file, approved);
    return null;
  }
  if (!existsSync(approved)) return `${name}: no approved picture; look at ${file} and approve it with QUEN_APPROVE=1`;
  const want = PNG.sync.read(readFileSync(approved));
  const got = PNG.sync.read(readFileSync(file));
  if (want.width !== got.width || want.height !== got.height)
    return `${name}: ${got.width}x${got.height} pixels, the approved picture ${want.width}x${want.height}`;
  const diff = new PNG({ width: got.width, height: got.height });
  const differ = pixelmatch(want.data, got.data, diff.data, got.width, got.height, { threshold: THRESHOLD });
  if (!differ) return null;
  writeFileSync(diffFile, PNG.sync.write(diff));
  return `${name}: ${differ} pixels differ from the approved picture; see ${diffFile}`;
}

// A picture of what selector draws and edge pixels round it (a form's frame lies outside its
// rectangle), the caret steady.
async function picture(page, name, selector, edge, problems) {
  const b = await page.locator(selector).first().boundingBox();
  const clip = { x: Math.max(0, b.x - edge), y: Math.max(0, b.y - edge), width: b.width + 2 * edge, height: b.height + 2 * edge };
  mkdirSync(takenDir, { recursive: true });
  const file = new URL(`${name}.png`, takenDir).pathname;
  await page.screenshot({ path: file, clip, animations: "disabled", caret: "hide" });
  const trouble = compare(name, file);
  if (trouble) problems.push(trouble);
}

// Gives the host's last snapshot time to arrive and be drawn.
export async function settled(page) {
  await page.waitForTimeout(300);
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

// One check at 100% and one at 200%, each on a page of its own opened on the server in a
// window of 1400 × 1000 pixels, one device pixel to a pixel, as every approved picture was
// taken. name(at) names the check at that zoom; run(page, take, zoom) walks the page, and
// take(name, selector, edge) holds a picture against the approved NAME-AT.png. The other
// fields say what the server serves (module, designs, serveArgs).
export function atEachZoom({ name, run, ...serving }) {
  return [1, 2].map((zoom) => {
    const at = `${zoom * 100}`;
    return {
      ...serving,
      name: name(at),
      async run(check) {
        const { browser, server, problems } = check;
        const context = await browser.newContext({ viewport: { width: 1400, height: 1000 }, deviceScaleFactor: 1 });
        await context.addInitScript((z) => localStorage.setItem("quen.zoom", z), String(zoom));
        const page = await context.newPage();
        page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
        await page.goto(server.address);
        await run(page, (shot, selector, edge) => picture(page, `${shot}-${at}`, selector, edge, problems), zoom);
      },
    };
  });
}
