// The page's timing program, in headless Chromium (no Google Benchmark for a
// page): load to first paint of vantrel2.html against a bare page that shows
// one Chinese label, loaded in turn; a press with all twenty boxes ticked;
// a press with a 40,000-character product; the file's size, and the size of
// the module's text in it (its loader and its WebAssembly, deflated, as
// Base64, which the engine reads with the rest before the first frame). It
// prints medians and asserts nothing.
//
//   node bench/web_timing.mjs build/web/vantrel2.html [RUNS]
//
// Needs the page's test tools (tests/web, installed by scripts/web.sh test).
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

import { firstPaint, launch } from "../tests/web/chromium.mjs";

const pagePath = resolve(process.argv[2] ?? "build/web/vantrel2.html");
const runs = Math.max(1, Number(process.argv[3] ?? 15));

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const scratch = mkdtempSync(join(tmpdir(), "vantrel2-timing-"));
const barePath = join(scratch, "bare.html");
writeFileSync(barePath, '<!DOCTYPE html>\n<html lang="zh-CN"><head><meta charset="utf-8">' +
    "<title>Vantrel2</title></head><body><span>组合选择</span></body></html>\n");

const browser = await launch();


const pageLoads = [];
const bareLoads = [];
for (let run = 0; run < runs; ++run) {
    pageLoads.push(await firstPaint(browser, pagePath));
    bareLoads.push(await firstPaint(browser, barePath));
}

// Presses timed inside the page, in batches, since the page's clock is
// coarse: milliseconds per press, the median over the batches.
async function presses(setUp, perBatch) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.addInitScript(() => {
        window.vantrel2TestHook = () => {
            window.vantrel2Ready = true;
        };
    });
    await page.goto(pathToFileURL(pagePath).href);
    await page.waitForFunction(() => window.vantrel2Ready === true);
    await page.evaluate(setUp);
    const batches = [];
    for (let run = 0; run < runs; ++run) {
        batches.push(await page.evaluate((count) => {
            const faming = document.getElementById("faming");
            const start = performance.now();
            for (let i = 0; i < count; ++i) faming.click();
            return (performance.now() - start) / count;
        }, perBatch));
    }
    await context.close();
    return median(batches);
}

const allBoxes = await presses(() => {
    for (let k = 1; k <= 20; ++k) document.getElementById(`Check${k}`).checked = true;
    document.getElementById("Text3").value = "椅子";
}, 50);
const longProduct = await presses(() => {
    document.getElementById("Check7").checked = true;
    document.getElementById("Text3").value = "椅".repeat(40000);
}, 5);

await browser.close();
rmSync(scratch, { recursive: true, force: true });

const pageMedian = median(pageLoads);
const bareMedian = median(bareLoads);
console.log(`runs: ${runs}`);
console.log(`load to first paint: vantrel2.html ${pageMedian.toFixed(1)} ms, bare page ` +
            `${bareMedian.toFixed(1)} ms, ratio ${(pageMedian / bareMedian).toFixed(2)}`);
console.log(`press, all twenty boxes: ${allBoxes.toFixed(3)} ms`);
console.log(`press, 40,000-character product: ${longProduct.toFixed(3)} ms`);
console.log(`vantrel2.html: ${statSync(pagePath).size} bytes`);
// The module's text as make_page writes it: the loader and the WebAssembly,
// deflated, as Base64.
const html = readFileSync(pagePath, "utf8");
const packed = html.match(/<script [^>]*id="module"[^>]*>([^]*?)<\/script>/);
console.log(`the module's text: ${packed ? Buffer.byteLength(packed[1]) : NaN} bytes`);
