// Debian's Chromium, headless, for the page's tests and timing program:
// a fresh profile each time, and nothing that talks to the network by itself.
import { pathToFileURL } from "node:url";

import { chromium } from "playwright-core";

// Headless unless told to show its windows, on the display that env names.
export function launch({ headless = true, env = undefined } = {}) {
    return chromium.launch({
        executablePath: process.env.VANTREL2_CHROMIUM ?? "/usr/bin/chromium",
        headless,
        env,
        args: [
            "--no-sandbox",
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            // A container's /dev/shm is often too small for Chromium.
            "--disable-dev-shm-usage",
        ],
    });
}

// A tab of the size the timing programs load the pages in, in a fresh
// context: nothing cached from another tab.
export async function newTab(browser) {
    const context = await browser.newContext({ viewport: { width: 800, height: 400 } });
    return context.newPage();
}

// Milliseconds from the start of navigation to the first paint of the file
// at path. By default in a fresh context each time, so that nothing is
// cached between loads; given a page, in that page, whose renderer is then
// already running.
export async function firstPaint(browser, path, page = null) {
    const tab = page ?? await newTab(browser);
    await tab.goto(pathToFileURL(path).href, { waitUntil: "load" });
    const paint = await tab.evaluate(() => new Promise((done) => {
        const look = () => {
            const entry = performance.getEntriesByName("first-paint")[0];
            if (entry) done(entry.startTime);
            else requestAnimationFrame(look);
        };
        look();
    }));
    if (!page) await tab.context().close();
    return paint;
}
