// Debian's Chromium, headless, for the page's tests and timing program:
// a fresh profile each time, and nothing that talks to the network by itself.
import { chromium } from "playwright-core";

export function launch() {
    return chromium.launch({
        executablePath: process.env.VANTREL2_CHROMIUM ?? "/usr/bin/chromium",
        headless: true,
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
