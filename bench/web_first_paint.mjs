// First paint of vantrel2.html against its floor, bench/web_floor.html: the
// same visible controls written by hand, with no script. Paired loads in
// headless Chromium, the two in alternating order so that neither always
// goes first, measured two ways:
//   cold: each load in a fresh context, with a renderer of its own to start,
//         as a user opening the file meets it;
//   warm: every load in one tab, whose renderer already runs: the same work
//         less the start both pages share, so the pages' own costs weigh
//         more in the ratio.
// Prints, for each, the medians, the ratio of the medians and the median and
// quartiles of the pairs' ratios; asserts nothing. The aim is a ratio of at
// most 1.10. Chromium draws in frames, so a time moves in steps of a few
// milliseconds.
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

const quartiles = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
    return [at(0.25), median(values), at(0.75)];
};

const measure = async (browser, name, page) => {
    // One load of each first, not counted: the engine's own first-time costs.
    await firstPaint(browser, pagePath, page);
    await firstPaint(browser, floorPath, page);
    const pageLoads = [];
    const floorLoads = [];
    const ratios = [];
    for (let pair = 0; pair < pairs; ++pair) {
        const order = pair % 2 ? [floorPath, pagePath] : [pagePath, floorPath];
        const times = {};
        for (const path of order) times[path] = await firstPaint(browser, path, page);
        pageLoads.push(times[pagePath]);
        floorLoads.push(times[floorPath]);
        ratios.push(times[pagePath] / times[floorPath]);
    }
    const [low, middle, high] = quartiles(ratios);
    console.log(`${name}: first paint: vantrel2.html ${median(pageLoads).toFixed(1)} ms, ` +
                `floor page ${median(floorLoads).toFixed(1)} ms`);
    console.log(`${name}: ratio: ${(median(pageLoads) / median(floorLoads)).toFixed(3)} (of the ` +
                `medians), ${middle.toFixed(3)} (median of the pairs; quartiles ` +
                `${low.toFixed(3)}-${high.toFixed(3)})`);
};

const browser = await launch();
console.log(`pairs: ${pairs}`);
await measure(browser, "cold", null);
const context = await browser.newContext({ viewport: { width: 800, height: 400 } });
await measure(browser, "warm", await context.newPage());
await browser.close();
