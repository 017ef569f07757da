// Debian's chromium, driven headless through playwright-core.
import { existsSync } from "node:fs";
import { chromium } from "playwright-core";

function executable() {
  if (existsSync("/usr/bin/chromium")) return "/usr/bin/chromium";
  for (const dir of (process.env.PATH ?? "").split(":")) {
    const candidate = `${dir}/chromium`;
    if (existsSync(candidate)) return candidate;
  }
  throw new Error("chromium is not installed (apt-get install chromium)");
}

export function launchChromium() {
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return chromium.launch({ executablePath: executable(), headless: true, args });
}
