// First paint of vantrel2.html against its floor, bench/web_floor.html: the
// same visible controls written by hand, with no script. Paired loads in
// headless Chromium, each in a fresh context, the two in alternating order
// so that neither always goes first; prints the medians, the median of the
// pairs' ratios, and asserts nothing. The aim is a ratio of at most 1.10.
//
//   node bench/web_first_paint.mjs build/web/vantrel2.html [PAIRS]
//
// Needs the page's test tools (tests/web, installed by scripts/web.sh test).
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

import { firstPaint, launch } from "../tests/web/chromium.mjs";

const pagePath = resolve(process.argv[2] ?? "build/web/vantrel2.html");
const floorPath = join(dirname(fileURLToPath(import.meta.url)), "web_floor.html");
const pairs = Math.max(1, Number(process.argv[3] ?? 30));

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const browser = await launch();


// One load of each first, not counted: the engine's own first-time costs.
await firstPaint(browser, pagePath);
await firstPaint(browser, floorPath);
const pageLoads = [];
const floorLoads = [];
const ratios = [];
for (let pair = 0; pair < pairs; ++pair) {
    const order = pair % 2 ? [floorPath, pagePath] : [pagePath, floorPath];
    const times = {};
    for (const path of order) times[path] = await firstPaint(browser, path);
    pageLoads.push(times[pagePath]);
    floorLoads.push(times[floorPath]);
    ratios.push(times[pagePath] / times[floorPath]);
}
await browser.close();

console.log(`pairs: ${pairs}`);
console.log(`first paint: vantrel2.html ${median(pageLoads).toFixed(1)} ms, floor page ` +
            `${median(floorLoads).toFixed(1)} ms`);
console.log(`ratio: ${(median(pageLoads) / median(floorLoads)).toFixed(3)} (of the medians), ` +
            `${median(ratios).toFixed(3)} (median of the pairs)`);
