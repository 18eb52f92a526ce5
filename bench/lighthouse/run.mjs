// Lighthouse over the page, served on 127.0.0.1 as a static web host would
// serve it (gzipped to a client that takes gzip, with a robots.txt beside
// it), in Debian's headless Chromium: desktop and mobile, each RUNS times;
// prints every category's score and the total blocking time, and why
// robots.txt could not be read when it could not. It asserts nothing:
// scripts/lighthouse.sh runs it, the README says what the figures should be.
//
// The robots.txt audit fails whatever the host serves: Lighthouse 12 reads
// robots.txt through the page's own frame (DevTools' loadNetworkResource),
// and Chromium since 2025 holds that read to the page's
// Content-Security-Policy, whose default-src 'none' forbids it, as it must:
// the page makes no request at all. SEO stays at 91 for that one audit.
//
//   node bench/lighthouse/run.mjs build/web/vantrel2.html [RUNS]
import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { resolve } from "node:path";
import { gzipSync } from "node:zlib";

import * as chromeLauncher from "chrome-launcher";
import lighthouse from "lighthouse";
import desktopConfig from "lighthouse/core/config/desktop-config.js";

const page = readFileSync(resolve(process.argv[2] ?? "build/web/vantrel2.html"));
const gzippedPage = gzipSync(page, { level: 9 });
const runs = Math.max(1, Number(process.argv[3] ?? 3));

const server = createServer((request, response) => {
    if (request.url === "/vantrel2.html") {
        const gzip = /\bgzip\b/.test(request.headers["accept-encoding"] ?? "");
        response.writeHead(200, {
            "content-type": "text/html; charset=utf-8",
            vary: "accept-encoding",
            ...(gzip ? { "content-encoding": "gzip" } : {}),
        });
        response.end(gzip ? gzippedPage : page);
    } else if (request.url === "/robots.txt") {
        // What a host that welcomes search engines serves beside the page.
        response.writeHead(200, { "content-type": "text/plain" });
        response.end("User-agent: *\nAllow: /\n");
    } else {
        response.writeHead(404);
        response.end();
    }
});
await new Promise((done) => server.listen(0, "127.0.0.1", done));
const url = `http://127.0.0.1:${server.address().port}/vantrel2.html`;

for (const formFactor of ["desktop", "mobile"]) {
    for (let run = 1; run <= runs; ++run) {
        const chrome = await chromeLauncher.launch({
            chromePath: process.env.VANTREL2_CHROMIUM ?? "/usr/bin/chromium",
            chromeFlags: ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--no-first-run", "--disable-background-networking", "--disable-component-update",
                "--disable-sync"],
        });
        try {
            const result = await lighthouse(url, { port: chrome.port, output: "json", logLevel: "error" },
                formFactor === "desktop" ? desktopConfig : undefined);
            const { categories, audits } = result.lhr;
            const scores = Object.values(categories)
                .map((c) => `${c.title} ${Math.round(c.score * 100)}`).join(", ");
            const failing = Object.values(audits)
                .filter((a) => a.score !== null && a.score < 1 && a.scoreDisplayMode === "binary")
                .map((a) => a.id);
            const robots = result.artifacts.RobotsTxt;
            console.log(`${formFactor} ${run}: ${scores}; total blocking time ` +
                        `${Math.round(audits["total-blocking-time"].numericValue)} ms` +
                        (failing.length ? `; failing: ${failing.join(", ")}` : "") +
                        (robots?.errorMessage ? ` (robots.txt: ${robots.errorMessage})` : ""));
        } finally {
            await chrome.kill();
        }
    }
}
server.close();
