// First paint of vantrel2.html against its floor, bench/web_floor.html: the
// same visible controls written by hand, with no script. Paired loads in
// headless Chromium, the two in alternating order so that neither always
// goes first, measured two ways:
//   cold: each load in a fresh context, with a renderer of its own to start,
//         as a user opening the file meets it;
//   warm: every load in one tab, whose renderer already runs: the same work
//         less the start both pages share, so the pages' own costs weigh
//         more in the ratio.
// In each load, after the first paint: the longest that the main thread
// could run no task, until the page's start is done and a little after;
// and the time from the first paint to a key, typed as the paint is told,
// shown in the product field.
// Prints, for each, the medians of the first paint, the ratio of the
// medians and the median and quartiles of the pairs' ratios; the medians
// and the largest of the longest stall and of the key shown, with the
// difference of the key's. Asserts nothing. The aims: a ratio of at most
// 1.10, no stall over 16 ms, the key within 16 ms of the floor's. Chromium
// draws in frames, so a time moves in steps of a few milliseconds.
//
//   node bench/web_first_paint.mjs build/web/vantrel2.html [PAIRS]
//
// Needs the page's test tools (tests/web, installed by scripts/web.sh test).
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

import { launch, newTab } from "../tests/web/chromium.mjs";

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

// Run in every load before the page's own scripts. From the first frame
// on (before it, it would slow the first paint timed in the same loads), a
// task that posts itself again as soon as it runs, stamped with its time:
// a gap between two is a time the main thread could run no task. Through a
// MessageChannel, as a nested setTimeout waits 4 ms at the least.
// The first paint is told to the program, which types the key then. The
// page's start is done when page.js calls its test hook, with the module
// ready and the word slots made. The watch goes on until the start is done
// and the key shown, then settleFrames more frames, and for at least
// watchFrames from the first paint for both pages alike: a longer watch
// meets more of a busy machine's own stalls.
function watch({ settleFrames, watchFrames }) {
    const gaps = [];
    let last = 0;
    let pinging = true;
    const pinger = new MessageChannel();
    pinger.port1.onmessage = () => {
        const now = performance.now();
        // Under a millisecond is the pinger's own pace.
        if (now - last > 1) gaps.push([last, now]);
        last = now;
        if (pinging) pinger.port2.postMessage(null);
    };
    const seen = { paint: -1, focus: "", key: -1, started: false };
    window.vantrel2TestHook = () => {
        seen.started = true;
    };
    new PerformanceObserver((entries, observer) => {
        const entry = entries.getEntriesByName("first-paint")[0];
        if (!entry) return;
        observer.disconnect();
        seen.paint = entry.startTime;
        seen.focus = document.activeElement?.id ?? "";
        window.vantrel2Painted();
    }).observe({ type: "paint", buffered: true });
    // The frame that shows the key is done once a task runs after it.
    const afterFrame = new MessageChannel();
    afterFrame.port1.onmessage = () => {
        seen.key = performance.now() - seen.paint;
    };
    document.addEventListener("input", (event) => {
        if (event.target.id === "Text3" && event.target.value === "a" && seen.key < 0) {
            requestAnimationFrame(() => afterFrame.port2.postMessage(null));
        }
    }, true);
    // A key typed elsewhere is never shown: the program tells that at once.
    const keyDone = () => seen.key >= 0 || (seen.paint >= 0 && seen.focus !== "Text3");
    let finish = null;
    let framesSincePaint = 0;
    let framesSinceDone = 0;
    const frame = () => {
        if (seen.paint >= 0) ++framesSincePaint;
        if (finish && keyDone() && (seen.started || !finish.hasStart)) ++framesSinceDone;
        if (framesSinceDone < settleFrames || framesSincePaint < watchFrames) {
            requestAnimationFrame(frame);
            return;
        }
        pinging = false;
        let stall = performance.now() - Math.max(last, seen.paint);
        for (const [from, to] of gaps) {
            if (to > seen.paint) stall = Math.max(stall, to - Math.max(from, seen.paint));
        }
        finish.done({ paint: seen.paint, focus: seen.focus, key: seen.key, stall });
    };
    requestAnimationFrame(() => {
        last = performance.now();
        pinger.port2.postMessage(null);
        frame();
    });
    // What the program waits for; hasStart, whether the page has a start
    // to wait for.
    window.vantrel2Watched = (hasStart) => new Promise((done) => {
        finish = { hasStart, done };
    });
}

// A tab that watches every load in it and types the key at its first
// paint, through the browser's input as a user's.
const watching = async (tab) => {
    await tab.exposeBinding("vantrel2Painted", ({ page }) => page.keyboard.press("a"));
    // About a tenth of a second and a second, at 60 frames a second.
    await tab.addInitScript(watch, { settleFrames: 6, watchFrames: 60 });
    return tab;
};

// What watch saw of a load of the file at path: by default in a tab of a
// fresh context, as firstPaint loads it; given a watching tab, in that tab.
const load = async (browser, path, tab) => {
    const page = tab ?? await watching(await newTab(browser));
    await page.goto(pathToFileURL(path).href, { waitUntil: "load" });
    const seen = await page.evaluate((hasStart) => window.vantrel2Watched(hasStart), path === pagePath);
    if (!tab) await page.context().close();
    if (seen.focus !== "Text3") {
        throw new Error(`${path}: the focus at the first paint is on "${seen.focus}", not Text3`);
    }
    return seen;
};

const measure = async (browser, name, tab) => {
    // One load of each first, not counted: the engine's own first-time costs.
    await load(browser, pagePath, tab);
    await load(browser, floorPath, tab);
    const pageLoads = [];
    const floorLoads = [];
    for (let pair = 0; pair < pairs; ++pair) {
        const order = pair % 2 ? [floorPath, pagePath] : [pagePath, floorPath];
        const seen = {};
        for (const path of order) seen[path] = await load(browser, path, tab);
        pageLoads.push(seen[pagePath]);
        floorLoads.push(seen[floorPath]);
    }
    const column = (loads, field) => loads.map((seen) => seen[field]);
    const pairsOf = (field, of) => pageLoads.map((seen, pair) => of(seen[field], floorLoads[pair][field]));
    const [low, middle, high] = quartiles(pairsOf("paint", (ours, theirs) => ours / theirs));
    const paints = [median(column(pageLoads, "paint")), median(column(floorLoads, "paint"))];
    console.log(`${name}: first paint: vantrel2.html ${paints[0].toFixed(1)} ms, ` +
                `floor page ${paints[1].toFixed(1)} ms`);
    console.log(`${name}: ratio: ${(paints[0] / paints[1]).toFixed(3)} (of the ` +
                `medians), ${middle.toFixed(3)} (median of the pairs; quartiles ` +
                `${low.toFixed(3)}-${high.toFixed(3)})`);
    const print = (what, field) => {
        const [ours, theirs] = [column(pageLoads, field), column(floorLoads, field)];
        console.log(`${name}: ${what}, median (largest): vantrel2.html ${median(ours).toFixed(1)} ` +
                    `(${Math.max(...ours).toFixed(1)}) ms, floor page ${median(theirs).toFixed(1)} ` +
                    `(${Math.max(...theirs).toFixed(1)}) ms`);
        return median(ours) - median(theirs);
    };
    print("longest stall after the first paint", "stall");
    const difference = print("first paint to a key typed then shown", "key");
    const [keyLow, keyMiddle, keyHigh] = quartiles(pairsOf("key", (ours, theirs) => ours - theirs));
    console.log(`${name}: key shown, vantrel2.html - floor page: ${difference.toFixed(1)} ms (of ` +
                `the medians), ${keyMiddle.toFixed(1)} ms (median of the pairs; quartiles ` +
                `${keyLow.toFixed(1)} to ${keyHigh.toFixed(1)})`);
};

const browser = await launch();
console.log(`pairs: ${pairs}`);
await measure(browser, "cold", null);
await measure(browser, "warm", await watching(await newTab(browser)));
await browser.close();
