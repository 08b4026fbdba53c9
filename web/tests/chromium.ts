// Debian's chromium as the tests and the benchmark start it: headless, in a fresh empty
// profile, offline, with every request for anything but file:, blob: and data: refused and
// noted.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { type BrowserContext, chromium } from "playwright-core";

export interface OfflineBrowser {
  context: BrowserContext;
  /** Every request for something other than file:, blob: or data: (each was refused). */
  networkRequests: string[];
  close(): Promise<void>;
}

export async function launchOffline(locale = "en-US"): Promise<OfflineBrowser> {
  const profile = mkdtempSync(join(tmpdir(), "sakubun-page-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      // This chromium builds its address bar's popup as a web page of its own when it starts,
      // in a renderer beside ours: on a machine of two processors that took a third of the
      // CPU while our page opened, which a browser that is already running never costs.
      "--disable-features=WebUIOmniboxAimPopup",
    ],
    locale,
    offline: true,
    viewport: { width: 1360, height: 860 },
  });
  const networkRequests: string[] = [];
  const local = /^(file|blob|data):/;
  context.on("request", (request) => {
    if (!local.test(request.url())) networkRequests.push(request.url());
  });
  await context.route(
    (url) => !local.test(url.href),
    (route) => route.abort(),
  );
  return {
    context,
    networkRequests,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
