// The page in Chromium, Firefox ESR and WebKitGTK (engines.mjs), driven
// with real clicks and keys: one table of cases, each on a fresh page opened
// from file://, in each engine. Around every case: no page error, nothing
// written to the console as an error or a warning, no request but the page
// itself, and no breach of the page's Content-Security-Policy.
//
//   node tests/web/page_test.mjs build/web/vantrel2.html [--engine=E] [NAME-SUBSTRING]
//
// E is chromium, firefox or webkit; without it, all three in turn.
import { execFileSync } from "node:child_process";
import { readFileSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { inflateSync } from "node:zlib";

import { openEngine, pageTestArguments } from "./engines.mjs";

const { engines, pagePath, pageUrl, only } = pageTestArguments();
const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

const kCaption = "Vantrel2-Korimbo配套软件-Zelvik";
const kBoxCaptions = [
    "动物1", "植物1", "自然1", "人造1", "部位1", "动作1", "颜色1", "味道1", "负面1", "充入1",
    "动物2", "植物2", "自然2", "人造2", "部位2", "动作2", "颜色2", "味道2", "负面2", "充入2",
];
// What the live region tells of a press that left Text2 empty.
const kEmptyTold = "发明结果为空";
const box = (k) => `#Check${k}`;
const slot = (i) => `[id="Text1(${i})"]`;

// The u that draws index k of a category with draw count n.
const pick = (k, n) => (k + 0.5) / n;

class Failure extends Error {}
class HungCase extends Error {}
// Long enough for the slowest case (axe at two sizes, the phone widths)
// on a busy machine; far less than the test's own timeout.
const kCaseDeadlineSeconds = 150;
const expect = (condition, what) => {
    if (!condition) throw new Failure(what);
};
const expectEqual = (actual, expected, what) => {
    if (actual !== expected) {
        const show = (v) => JSON.stringify(v)?.slice(0, 200);
        throw new Failure(`${what}: got ${show(actual)}, want ${show(expected)}`);
    }
};

// Every case gets a page whose hook scripts the next draws, once the
// module is ready.
let lastPage = null;
async function openPage(engine, viewport = { width: 800, height: 400 }, initScript = undefined) {
    const page = await engine.newPage(pageUrl, { viewport, initScript, pagePath });
    lastPage = page;
    await page.goto(pageUrl);
    if (!initScript) await page.waitForFunction(() => typeof window.scriptDraws === "function");
    return page;
}

// What the page did wrong around a case: the engine's trouble and the
// policy's violations.
async function troubleOf(page) {
    // What a case's last step set off comes out by the next frame.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const violations = await page.evaluate(() => window.vantrel2Violations ?? []);
    await page.close();
    return [...page.trouble, ...violations.map((v) => `policy violated: ${v}`)];
}

// The pixels of a PNG screenshot (8 bits a channel, RGB or RGBA, not
// interlaced, as every engine's screenshots are), row by row.
function pixelsOf(png) {
    const header = png.subarray(16, 29);
    const [width, height] = [header.readUInt32BE(0), header.readUInt32BE(4)];
    const channels = { 2: 3, 6: 4 }[header[9]];
    if (header[8] !== 8 || !channels || header[12] !== 0) throw new Error("a PNG of another kind");
    const chunks = [];
    for (let at = 8; at < png.length;) {
        const length = png.readUInt32BE(at);
        if (png.toString("latin1", at + 4, at + 8) === "IDAT") chunks.push(png.subarray(at + 8, at + 8 + length));
        at += length + 12;
    }
    const packed = inflateSync(Buffer.concat(chunks));
    const stride = width * channels;
    const pixels = Buffer.alloc(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = packed[y * (stride + 1)];
        const row = packed.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let x = 0; x < stride; ++x) {
            const left = x >= channels ? pixels[y * stride + x - channels] : 0;
            const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
            const corner = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
            const guess = left + up - corner;
            const near = [left, up, corner].map((v) => Math.abs(guess - v));
            const paeth = near[0] <= near[1] && near[0] <= near[2] ? left : near[1] <= near[2] ? up : corner;
            const predicted = [0, left, up, (left + up) >> 1, paeth][filter];
            pixels[y * stride + x] = (row[x] + predicted) & 0xff;
        }
    }
    return { width, height, pixels };
}

// Two screenshots alike: the same size, and no channel of any pixel more
// than a shade apart. WebKitGTK 2.50 antialiases a few pixels of the
// check boxes' corners a shade differently from one paint to the next; a
// slot that showed would differ by far more (black on cyan).
function alike(one, other) {
    const [a, b] = [pixelsOf(one), pixelsOf(other)];
    if (a.width !== b.width || a.height !== b.height) return false;
    return a.pixels.every((value, i) => Math.abs(value - b.pixels[i]) <= 16);
}

// A screenshot of the element once the page has settled: two shots in a
// row alike (a glyph that a fallback face draws late repaints a moment
// after).
async function settledShot(page, selector) {
    let shot = await page.shot(selector);
    for (let tries = 0; tries < 20; ++tries) {
        const next = await page.shot(selector);
        if (alike(next, shot)) return shot;
        shot = next;
    }
    // The last two, to look at, in the build folder where CTest runs this.
    writeFileSync("unsettled-1.png", shot);
    writeFileSync("unsettled-2.png", await page.shot(selector));
    throw new Error("the page never settled for a screenshot (unsettled-1.png, unsettled-2.png)");
}

const value = (page, selector) => page.evaluate((s) => document.querySelector(s).value, selector);
const isChecked = (page, selector) => page.evaluate((s) => document.querySelector(s).checked, selector);
const textOf = (page, selector) => page.evaluate((s) => document.querySelector(s).textContent, selector);
const attribute = (page, selector, name) =>
    page.evaluate(([s, n]) => document.querySelector(s).getAttribute(n), [selector, name]);
const messageShows = (page) => page.evaluate(() => {
    const message = document.getElementById("message");
    return message.open && message.getBoundingClientRect().width > 0;
});
const focused = (page) => page.evaluate(() => document.activeElement?.id ?? "");
// As text, so that a NaN crosses WebDriver's JSON unchanged.
const scriptDraws = (page, draws) =>
    page.evaluate((values) => window.scriptDraws(values.map(Number)), draws.map(String));

async function tick(page, k) {
    await page.click(box(k));
    expect(await isChecked(page, box(k)), `Check${k} ticked`);
}

async function typeProduct(page, text) {
    await page.click("#Text3");
    await page.keyboard.type(text);
}

// A text put into a field as a paste puts it: one insertion, any characters.
async function paste(page, selector, text) {
    await page.focus(selector);
    await page.keyboard.insertText(text);
}

// Where a control lies in twips, from the top-left corner of its container.
async function placeInTwips(page, id) {
    return page.evaluate((id) => {
        const element = document.getElementById(id);
        const frame = element.parentElement.closest(".frame");
        const container = frame ?? document.getElementById("main");
        const own = element.getBoundingClientRect();
        const outer = container.getBoundingClientRect();
        const twips = (px) => Math.round(px * 15);
        return [twips(own.left - outer.left), twips(own.top - outer.top), twips(own.width),
            twips(own.height), frame ? frame.id : "main"];
    }, id);
}

const kTabOrder = [
    "Text3", "faming", "Text2",
    ...Array.from({ length: 20 }, (_, i) => `Check${20 - i}`),
    ...Array.from({ length: 61 }, (_, i) => `Text1(${60 - i})`),
];

const kBadTexts = [
    { name: "empty", text: "" },
    { name: "huge", text: "长".repeat(20000) + "x".repeat(20000) },
    { name: "emoji", text: "🪑👩‍👩‍👧🏳️‍🌈" },
    { name: "right-to-left", text: "كرسي שולחן" },
    { name: "NUL-bearing", text: "a\u0000b\u0000" },
];

// Families that fontconfig knows to write Chinese.
function chineseFamilies() {
    const out = execFileSync("fc-list", [":lang=zh", "family"], { encoding: "utf8" });
    return new Set(out.split("\n").flatMap((line) => line.split(",")).map((f) => f.trim()).filter(Boolean));
}

async function accessibleNodes(page) {
    const cdp = await page.context().newCDPSession(page);
    const { nodes } = await cdp.send("Accessibility.getFullAXTree");
    await cdp.detach();
    return nodes.map((node) => ({
        ignored: node.ignored,
        role: node.role?.value ?? "",
        name: node.name?.value ?? "",
        focused: node.properties?.some((p) => p.name === "focused" && p.value.value) ?? false,
    }));
}

// A case that opens its own page (another viewport) and gives back what
// went wrong around it.
const ownPage = (body) => Object.assign(body, { ownPage: true });
// A case that only one engine can run; the case says why.
const chromiumOnly = (body) => Object.assign(body, { onlyIn: "chromium" });
// The phones' widths. WebKitGTK's window cannot be that narrow: there the
// page is opened in a frame that is (engines.mjs).
const kPhones = [320, 360, 412];

// What a phone-sized page shows, measured inside it: the controls from top
// to bottom, their boxes, their touch targets (a box's is its label: a tap
// on the caption ticks it), the size of every text drawn, the colours, and
// how much of any slot lies outside Frame6.
function phoneLayout() {
    const rectOf = (e) => e.getBoundingClientRect().toJSON();
    const controls = [...document.querySelectorAll("#main input:not(.slot), #main textarea, #main button")];
    const order = [...controls].sort((a, b) => rectOf(a).top - rectOf(b).top || rectOf(a).left - rectOf(b).left)
        .map((e) => e.id);
    const rects = {};
    const targets = {};
    for (const e of controls) {
        const target = e.type === "checkbox" ? e.closest("label") : e;
        rects[e.id] = rectOf(target);
        targets[e.id] = { width: rects[e.id].width, height: rects[e.id].height };
    }
    for (const frame of document.querySelectorAll(".frame")) rects[frame.id] = rectOf(frame);
    const texts = [];
    const walker = document.createTreeWalker(document.getElementById("main"), NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const parent = node.parentElement;
        if (!node.textContent.trim() || parent.closest(".unseen")) continue;
        texts.push([node.textContent.trim(), parseFloat(getComputedStyle(parent).fontSize)]);
    }
    for (const e of controls) texts.push([e.id, parseFloat(getComputedStyle(e).fontSize)]);
    const frame6 = rectOf(document.getElementById("Frame6"));
    const slotsSeen = [...document.querySelectorAll(".slot")].filter((e) => {
        const r = rectOf(e);
        return r.left < frame6.left || r.right > frame6.right || r.top < frame6.top || r.bottom > frame6.bottom;
    }).length;
    return {
        order, rects, targets, texts, slotsSeen,
        scrollWidth: document.scrollingElement.scrollWidth,
        colours: [getComputedStyle(document.body).backgroundColor,
            getComputedStyle(document.getElementById("Frame6-caption")).color],
    };
}

const cases = [
    ["start state and caption", async ({ page }) => {
        expectEqual(await page.evaluate(() => document.title), kCaption, "title");
        expectEqual(await attribute(page, "html", "lang"), "zh-CN", "language");
        expectEqual(await page.evaluate(() => document.characterSet), "UTF-8", "character set");
        expectEqual(await focused(page), "Text3", "focus at start");
        for (let k = 1; k <= 20; ++k) expect(!(await isChecked(page, box(k))), `Check${k} unticked`);
        expectEqual(await value(page, "#Text3"), "", "Text3");
        expectEqual(await value(page, "#Text2"), "", "Text2");
        for (let i = 0; i <= 60; ++i) expectEqual(await value(page, slot(i)), "", `slot ${i}`);
        const icon = await attribute(page, "link[rel=icon]", "href");
        expect(icon.startsWith("data:image/png;base64,"), "the favicon is inside the page");
        // The caret stands in Text3: typing goes there.
        await page.keyboard.type("笔");
        expectEqual(await value(page, "#Text3"), "笔", "typed at start");
    }],

    ["every control at its place", async ({ page }) => {
        const rows = [
            ["main", [0, 0, 10350, 3660]],
            ["Frame3", [120, 120, 2775, 1335, "main"]],
            ["Text3", [240, 480, 855, 375, "Frame3"]],
            ["faming", [1440, 600, 1215, 375, "main"]],
            ["Frame1", [3120, 120, 7095, 1335, "main"]],
            ["Text2", [240, 360, 6615, 735, "Frame1"]],
            ["Frame6", [120, 1680, 10125, 1815, "main"]],
            ...kBoxCaptions.map((_, i) => [`Check${i + 1}`,
                [240 + 960 * (i % 10), i < 10 ? 360 : 1080, 855, 495, "Frame6"]]),
        ];
        for (const [id, want] of rows) {
            const got = id === "main"
                ? await page.evaluate(() => {
                    const r = document.getElementById("main").getBoundingClientRect();
                    return [r.left * 15, r.top * 15, r.width * 15, r.height * 15];
                })
                // A box is its label: the tick and the caption together.
                : await placeInTwips(page, id.startsWith("Check")
                    ? `${id}-label`
                    : id);
            expectEqual(JSON.stringify(got), JSON.stringify(want), `place of ${id}`);
        }
        for (let i = 0; i <= 60; ++i) {
            const [left, top, width, height, container] = await placeInTwips(page, `Text1(${i})`);
            expect(container === "main" && left >= 4080 && left <= 4560 && top >= 2520 && top <= 2880 &&
                   left + width <= 5535 && top + height <= 3255, `slot ${i} beneath Frame6`);
        }
        const colours = await page.evaluate(() => {
            const colour = (selector, property) => getComputedStyle(document.querySelector(selector))[property];
            return [colour("body", "backgroundColor"), colour("#main", "backgroundColor"),
                colour("#Frame6", "backgroundColor"), colour("#Frame3-caption", "color"),
                colour("#Frame1-caption", "color"), colour("#Frame6-caption", "color"),
                colour('[id="Text1(0)"]', "backgroundColor")];
        });
        expectEqual(JSON.stringify(colours), JSON.stringify([
            "rgb(0, 192, 192)", "rgb(0, 192, 192)", "rgb(0, 192, 192)", "rgb(0, 0, 0)",
            "rgb(0, 0, 128)", "rgb(0, 0, 128)", "rgb(0, 0, 0)"]), "colours");
        const frameFont = await page.evaluate(() => {
            const style = getComputedStyle(document.getElementById("Frame6-caption"));
            return [style.fontWeight, style.fontSize, style.fontFamily];
        });
        expectEqual(frameFont[0], "700", "frame font weight");
        expectEqual(frameFont[1], "14px", "frame font size (10.5 pt)");
        // Engines quote family names differently (WebKit 2.50 quotes none).
        const faces = frameFont[2].split(",").map((face) => face.trim().replace(/^"(.*)"$/, "$1"));
        expectEqual(JSON.stringify(faces), JSON.stringify(["宋体", "SimSun", "Songti SC", "AR PL UMing CN", "serif"]),
                    "frame faces");
    }],

    ["compose with the clock: real words, slots as the last list left them", async ({ page }) => {
        await tick(page, 8);
        await tick(page, 18);
        await typeProduct(page, "汤");
        const tastes = ["苦", "辣", "酸", "甜", "咸", "麻", "腥", "油", "香", "味"];
        const seen = new Set();
        for (let press = 0; press < 20; ++press) {
            await page.click("#faming");
            const result = await value(page, "#Text2");
            const match = /^(.)味(.)味的汤$/u.exec(result);
            expect(match && tastes.includes(match[1]) && tastes.includes(match[2]), `result ${result}`);
            seen.add(result);
        }
        expect(seen.size > 1, "twenty presses composed the same text");
        for (let i = 0; i < 10; ++i) expectEqual(await value(page, slot(i)), tastes[i], `slot ${i}`);
        for (let i = 10; i < 60; ++i) expectEqual(await value(page, slot(i)), String(i + 1), `slot ${i}`);
        expectEqual(await value(page, slot(60)), "", "slot 60");
    }],

    // The module starts after the first frame; a Tab or a press that comes
    // sooner (here: no frame is ever drawn for it) meets the whole window:
    // the Tab cycle with the word slots, and a press that starts the module
    // and runs once it is ready.
    ["a Tab and a press before the module is ready", ownPage(async ({ engine }) => {
        const page = await openPage(engine, undefined, () => {
            window.requestAnimationFrame = () => 0;
        });
        expectEqual(await page.evaluate(() => typeof window.Vantrel2Module), "undefined", "module not started");
        await page.focus("#Text3");
        const start = kTabOrder.indexOf("Text3");
        for (let step = 1; step <= kTabOrder.length; ++step) {
            await page.keyboard.press("Tab");
            expectEqual(await focused(page), kTabOrder[(start + step) % kTabOrder.length], `Tab × ${step}`);
        }
        await page.click(box(7));
        await typeProduct(page, "笔");
        await page.click("#faming");
        // Asked in the page after every task: this page draws no frames,
        // and a wait that polls by frames would never ask again.
        await page.evaluate(() => new Promise((done) => {
            const look = () => (document.getElementById("Text2").value !== "" ? done() : setTimeout(look, 0));
            look();
        }));
        expect(/^.{1,2}色的笔$/u.test(await value(page, "#Text2")), "composed once ready");
        // This page has no frames: the trouble is asked for without one.
        const trouble = page.trouble;
        await page.close();
        return trouble;
    })],

    // A page that arrives slowly (a phone's network) is drawn before its
    // end, where the module's texts are: the start after the first frame,
    // and a press, wait for the whole file. Served from here, the file
    // stops inside the module's text until the first frame is drawn and
    // the start due after it has run. Chromium alone: Playwright can hand
    // over a page whose document is still arriving; the other two engines'
    // navigations return once it has arrived.
    ["a page still arriving: the module waits for the whole file", chromiumOnly(ownPage(async ({ engine }) => {
        const text = readFileSync(pagePath);
        const cut = text.indexOf('id="module"') + 4096;
        let sendRest;
        const rest = new Promise((go) => { sendRest = go; });
        const server = createServer(async (request, response) => {
            if (request.url !== "/") return response.writeHead(404).end();
            response.writeHead(200, { "content-type": "text/html; charset=utf-8" });
            response.write(text.subarray(0, cut));
            await rest;
            response.end(text.subarray(cut));
        });
        await new Promise((listening) => server.listen(0, "127.0.0.1", listening));
        const url = `http://127.0.0.1:${server.address().port}/`;
        const page = await engine.newPage(url);
        try {
            await page.raw.goto(url, { waitUntil: "commit" });
            await page.raw.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
            expectEqual(await page.evaluate(() => document.readyState), "loading", "the file still arriving");
            await page.click(box(7));
            await typeProduct(page, "笔");
            await page.click("#faming");
            sendRest();
            // Composed once ready, or something went wrong on the way.
            await Promise.race([
                page.waitForFunction(() => document.getElementById("Text2").value !== ""),
                new Promise((done) => {
                    const look = () => (page.trouble.length ? done() : setTimeout(look, 10));
                    look();
                })]);
            expect(page.trouble.length === 0, page.trouble.join("; "));
            expect(/^.{1,2}色的笔$/u.test(await value(page, "#Text2")), "composed once ready");
            return await troubleOf(page);
        } finally {
            sendRest();
            server.closeAllConnections();
            server.close();
        }
    }))],

    ["Text2 wraps, shows no scroll bars; no field has a length limit", async ({ page }) => {
        await paste(page, "#Text2", "很长的结果".repeat(400));
        const shape = await page.evaluate(() => {
            const e = document.getElementById("Text2");
            const style = getComputedStyle(e);
            return { overflowX: style.overflowX, overflowY: style.overflowY, resize: style.resize,
                wraps: e.scrollWidth <= e.clientWidth, bars: e.offsetWidth - e.clientWidth - 4 };
        });
        // Key by key: WebDriver hands objects back in an order of its own.
        const want = { overflowX: "hidden", overflowY: "hidden", resize: "none", wraps: true, bars: 0 };
        for (const [key, expected] of Object.entries(want)) expectEqual(shape[key], expected, `Text2 ${key}`);
        for (const selector of ["#Text3", "#Text2", slot(0), slot(60)]) {
            expectEqual(await page.evaluate((s) => document.querySelector(s).maxLength, selector), -1, `${selector} has no limit`);
        }
    }],

    ["a long product: 40,000 characters joined whole", async ({ page }) => {
        const product = "椅".repeat(20000) + "z".repeat(20000);
        await tick(page, 7);
        await paste(page, "#Text3", product);
        await scriptDraws(page, [pick(0, 14)]);
        await page.click("#faming");
        expect((await value(page, "#Text2")) === `红色的${product}`, "the whole product joined");
    }],

    ...kBadTexts.map((c) => [`pasted text, ${c.name}: kept and joined unchanged`, async ({ page }) => {
        // Each field holds another text first, all selected, which the
        // paste replaces: so an empty paste shows too.
        for (const selector of ["#Text3", "#Text2", slot(0)]) {
            await page.evaluate((s) => {
                const field = document.querySelector(s);
                field.value = "旧的字";
                field.focus();
                field.select();
            }, selector);
            await page.keyboard.insertText(c.text);
            expect((await value(page, selector)) === c.text, `${selector} holds the text`);
        }
        await tick(page, 7);
        await scriptDraws(page, [pick(0, 14)]);
        await page.click("#faming");
        const want = c.text === "" ? "" : `红色的${c.text}`;
        expect((await value(page, "#Text2")) === want, "joined unchanged");
    }]),

    // Each press's result reaches a screen reader through a polite live
    // region, which no one sees and the Tab key never reaches, while the
    // focus stays on faming: every press told anew (the same phrase twice
    // as twice), an empty result as empty, a failure by its message box
    // alone.
    ["the result told to screen readers after every press", async ({ page }) => {
        // No role: a status region is a status bar to AT-SPI, whose changes
        // Orca 48 drops among the word slots' in Chromium (atspi_test.py
        // checks the role it is given).
        expectEqual(await attribute(page, "#announce", "role"), null, "the region's role");
        expectEqual(await attribute(page, "#announce", "aria-live"), "polite", "its politeness");
        expectEqual(await attribute(page, "#announce", "aria-atomic"), "true", "told whole");
        expectEqual(await textOf(page, "#announce"), "", "nothing told at start");
        // Told once the frame that shows the result is done: asked after a
        // task that follows the next frame.
        const toldAfterFrame = () => page.evaluate(() => new Promise((done) => requestAnimationFrame(() =>
            setTimeout(() => done(document.getElementById("announce").textContent), 0))));
        const told = async (want, what) => {
            expectEqual(await toldAfterFrame(), want, what);
            expectEqual(await focused(page), "faming", `focus after ${what}`);
        };
        await tick(page, 7);
        await typeProduct(page, "椅子");
        await page.focus("#faming");
        await scriptDraws(page, [pick(0, 14)]);
        await page.keyboard.press("Space");
        await told("红色的椅子", "Space on faming");
        await page.evaluate(() => { window.toldBefore = document.getElementById("announce").firstChild; });
        await scriptDraws(page, [pick(0, 14)]);
        // Not in the press's own task: Chromium would then tell the result
        // in one burst with the word slots' changes, where Orca 43 may drop
        // it (see page.js).
        expect(await page.evaluate(() => {
            document.getElementById("faming").click();
            return document.getElementById("announce").firstChild === window.toldBefore;
        }), "the region written in the press's own task");
        await told("红色的椅子", "the same phrase again");
        expect(await page.evaluate(() => document.getElementById("announce").firstChild !== window.toldBefore),
               "the same phrase told anew");
        await page.click(box(7));
        await page.focus("#faming");
        await page.keyboard.press("Space");
        expectEqual(await value(page, "#Text2"), "", "Text2 empty");
        await told(kEmptyTold, "a press with no box");

        await tick(page, 7);
        await tick(page, 11);
        await scriptDraws(page, [pick(0, 14), 2.0]);
        await page.click("#faming");
        expect(await messageShows(page), "the failure's message shows");
        expectEqual(await toldAfterFrame(), kEmptyTold, "a failure tells nothing more");
        await page.click("#message button");

        // Never seen: the window looks the same with and without it, even
        // holding a long phrase.
        await page.evaluate(() => { document.getElementById("announce").textContent = "看不见的字".repeat(40); });
        const seen = await settledShot(page, "#main");
        await page.evaluate(() => { document.getElementById("announce").style.display = "none"; });
        const without = await settledShot(page, "#main");
        expect(alike(seen, without), "the region shows");
        // Outside the Tab cycle: the cycle is the 84 controls (see the Tab
        // cycle case), and the region takes no focus.
        expectEqual(await page.evaluate(() => document.getElementById("announce").tabIndex), -1, "tab index");
        await page.focus("#faming");
        await page.evaluate(() => document.getElementById("announce").focus());
        expectEqual(await focused(page), "faming", "the region took no focus");
    }],

    ["no slot is ever seen", async ({ page }) => {
        for (let k = 1; k <= 20; ++k) await tick(page, k);
        await typeProduct(page, "椅子");
        for (let press = 0; press < 3; ++press) await page.click("#faming");
        expect((await value(page, "#Text2")).endsWith("的椅子"), "composed");
        for (const i of [0, 30, 60]) {
            await page.focus(slot(i));
            await page.keyboard.type("看不见的字");
            const seen = await settledShot(page, "#main");
            await page.evaluate(() => document.querySelectorAll(".slot").forEach((e) => (e.style.opacity = "0")));
            const without = await settledShot(page, "#main");
            await page.evaluate(() => document.querySelectorAll(".slot").forEach((e) => (e.style.opacity = "")));
            expect(alike(seen, without), `Text1(${i}) shows`);
            expectEqual(await focused(page), `Text1(${i})`, "the slot kept the focus");
        }
    }],

    // Which face drew which glyph only Chromium tells (through its DevTools
    // protocol); Firefox over WebDriver BiDi and WebKitWebDriver do not.
    ["every caption drawn with Chinese glyphs", chromiumOnly(async ({ page: { raw: page } }) => {
        const chinese = chineseFamilies();
        const cdp = await page.context().newCDPSession(page);
        await cdp.send("DOM.enable");
        await cdp.send("CSS.enable");
        const { root } = await cdp.send("DOM.getDocument", { depth: -1 });
        const selectors = ["#Frame3-caption", "#Frame1-caption", "#Frame6-caption", "#faming",
            ...kBoxCaptions.map((_, i) => `label:has(#Check${i + 1}) > span`)];
        for (const selector of selectors) {
            const { nodeId } = await cdp.send("DOM.querySelector", { nodeId: root.nodeId, selector });
            expect(nodeId, `${selector} found`);
            const text = await textOf(page, selector);
            const han = [...text].filter((c) => /\p{Script=Han}/u.test(c)).length;
            // Digits and punctuation may come from a Latin face; every Chinese
            // character comes from a face that writes Chinese.
            const { fonts } = await cdp.send("CSS.getPlatformFontsForNode", { nodeId });
            const fromChinese = fonts.filter((f) => chinese.has(f.familyName))
                .reduce((sum, f) => sum + f.glyphCount, 0);
            expect(fromChinese >= han, `${selector}: ${JSON.stringify(fonts)}`);
        }
        await cdp.detach();
    })],

    // As on the desktop: every control that shows is told by its caption, or
    // its frame's; the word slots are told as the desktop windows tell them,
    // as text fields named 词槽 i, and the one that has the focus as
    // focused. The page is one main landmark with a heading. Chromium's own
    // tree, through its DevTools protocol, which the other engines do not
    // offer (their trees are read over AT-SPI, accessibility_test.py).
    ["screen readers: names and roles, the slots as on the desktop",
        chromiumOnly(async ({ page: { raw: page } }) => {
            const want = [
                ["main", ""], ["heading", kCaption],
                ["group", "要发明的产品"], ["textbox", "要发明的产品"], ["button", "笨！快发明"],
                ["group", "发明结果："], ["textbox", "发明结果："], ["group", "组合选择"],
                ...kBoxCaptions.map((caption) => ["checkbox", caption]),
                ...Array.from({ length: 61 }, (_, i) => ["textbox", `词槽 ${i}`]),
            ];
            await page.focus(box(1));
            for (const [key, focus] of [[null, "Check1"], ["Tab", "词槽 60"], ["Tab", "词槽 59"],
                                        ["Shift+Tab", "词槽 60"], ["Shift+Tab", "Check1"]]) {
                if (key) await page.keyboard.press(key);
                const shown = (await accessibleNodes(page)).filter((n) => !n.ignored);
                for (const [role, name] of want) {
                    expectEqual(shown.filter((n) => n.role === role && n.name === name).length, 1,
                                `${role} ${name}`);
                }
                const controls = shown.filter((n) => ["main", "heading", "group", "textbox", "button",
                    "checkbox"].includes(n.role));
                expectEqual(controls.length, want.length, "nothing else is told");
                const told = shown.filter((n) => n.focused && n.role !== "RootWebArea").map((n) => n.name).join();
                expectEqual(told, focus === "Check1" ? kBoxCaptions[0] : focus, `focus after ${key}`);
            }
            for (let i = 0; i <= 60; ++i) {
                expectEqual(await page.getAttribute(slot(i), "aria-label"), `词槽 ${i}`, `slot ${i}'s name`);
                expectEqual(await page.getAttribute(slot(i), "aria-hidden"), null, `slot ${i} not hidden`);
            }
        })],

    ["a wider viewport: the window at the top left, its colour around it", ownPage(async ({ engine }) => {
        const page = await openPage(engine, { width: 1600, height: 900 });
        const rect = await page.evaluate(() => JSON.stringify(document.getElementById("main").getBoundingClientRect()));
        expectEqual(rect, JSON.stringify({ x: 0, y: 0, width: 690, height: 244, top: 0, right: 690,
            bottom: 244, left: 0 }), "window");
        const beyond = await page.evaluate(() => getComputedStyle(document.elementFromPoint(1200, 700)).backgroundColor);
        expectEqual(beyond, "rgb(0, 192, 192)", "beyond the window");
        return troubleOf(page);
    })],

    ...kPhones.map((width) => [`a phone ${width} px wide: the controls laid out for it`,
        ownPage(async ({ engine }) => {
            const page = await openPage(engine, { width, height: 740 });
            const layout = await page.evaluate(phoneLayout);
            expectEqual(layout.order.join(), kTabOrder.slice(0, 23).join(), "top to bottom in tab order");
            expect(layout.scrollWidth <= width, `sideways scrolling: ${layout.scrollWidth} px`);
            for (const [id, rect] of Object.entries(layout.rects)) {
                expect(rect.left >= 0 && rect.right <= width, `${id} within the width: ${JSON.stringify(rect)}`);
            }
            for (const [id, size] of Object.entries(layout.targets)) {
                expect(size.width >= 44 && size.height >= 44, `${id}'s target: ${size.width} × ${size.height}`);
            }
            for (const [text, px] of layout.texts) expect(px >= 12, `${text}: ${px} px`);
            expectEqual(layout.colours.join(), "rgb(0, 192, 192),rgb(0, 0, 128)", "colours");
            expectEqual(layout.slotsSeen, 0, "slots out of sight");
            // It works there as anywhere: a tap on a caption, a word, a press.
            await page.click("#Check7-label > span");
            await typeProduct(page, "椅子");
            await scriptDraws(page, [pick(0, 14)]);
            await page.click("#faming");
            expectEqual(await value(page, "#Text2"), "红色的椅子", "composed");
            return troubleOf(page);
        })]),

    // As in the desktop window, a click on anything that is not a control
    // leaves the focus where it was, and the next Tab goes on from there.
    ["a click beside the controls keeps the focus", async ({ page }) => {
        const places = await page.evaluate(() => {
            const centre = (id) => {
                const r = document.getElementById(id).getBoundingClientRect();
                return [r.left + r.width / 2, r.top + r.height / 2];
            };
            return { "the window's background": [200, 50], "beyond the window": [750, 300],
                "a frame's caption": centre("Frame6-caption"), "inside a frame": [300, 178],
                "the result frame's edge": (() => {
                    const r = document.getElementById("Frame1").getBoundingClientRect();
                    return [r.left + 20, r.bottom - 3];
                })() };
        });
        for (const [where, [x, y]] of Object.entries(places)) {
            const hit = await page.evaluate(([x, y]) => document.elementFromPoint(x, y).closest("input,textarea,button"), [x, y]);
            expectEqual(hit, null, `${where} is not a control`);
            for (const [from, next] of [["Check7", "Check6"], ["faming", "Text2"], ["Text1(30)", "Text1(29)"]]) {
                await page.focus(`[id="${from}"]`);
                await page.clickAt(x, y);
                expectEqual(await focused(page), from, `focus after a click on ${where}`);
                await page.keyboard.press("Tab");
                expectEqual(await focused(page), next, `Tab after a click on ${where}`);
            }
        }
    }],

    // Tab is known by its key, its code or its key code, whichever the
    // engine fills in: WebKitGTK sends Shift+Tab with key "Unidentified".
    ["Tab and Shift+Tab known by key, code or key code", async ({ page }) => {
        const kinds = [{ key: "Tab", code: "Tab" }, { key: "Unidentified", code: "Tab" },
            { key: "Unidentified", code: "", keyCode: 9 }];
        for (const kind of kinds) {
            for (const [shiftKey, from, to] of [[false, "Text2", "Check20"], [true, "Text2", "faming"],
                                                [true, "Text3", "Text1(0)"], [false, "Text1(0)", "Text3"]]) {
                await page.focus(`[id="${from}"]`);
                const prevented = await page.evaluate(({ kind, shiftKey }) => {
                    const event = new KeyboardEvent("keydown", { key: kind.key, code: kind.code, shiftKey,
                        bubbles: true, cancelable: true });
                    if (kind.keyCode) Object.defineProperty(event, "keyCode", { value: kind.keyCode });
                    document.activeElement.dispatchEvent(event);
                    return event.defaultPrevented;
                }, { kind, shiftKey });
                const what = `${JSON.stringify(kind)}${shiftKey ? " with Shift" : ""} from ${from}`;
                expect(prevented, `${what}: the browser's own move kept off`);
                expectEqual(await focused(page), to, what);
            }
        }
    }],

    // The policy allows nothing to be fetched, and only the page's own
    // script and style; the module still runs (it needs 'wasm-unsafe-eval',
    // without which a press silently does nothing: every press in these
    // cases would fail), and no case breaks the policy (see troubleOf).
    ["the Content-Security-Policy forbids every request", async ({ page }) => {
        const policy = await attribute(page, 'meta[http-equiv="Content-Security-Policy"]', "content");
        expect(/^default-src 'none';/.test(policy) && policy.includes("'wasm-unsafe-eval'") &&
               !policy.includes("unsafe-inline") && !/'unsafe-eval'/.test(policy), `policy: ${policy}`);
        const attempts = await page.evaluate(async () => {
            const fetched = await fetch("http://127.0.0.1:9/x").then(() => "fetched", () => "refused");
            const image = new Image();
            const loaded = await new Promise((done) => {
                image.onload = () => done("loaded");
                image.onerror = () => done("refused");
                image.src = "http://127.0.0.1:9/x.png";
            });
            const style = document.createElement("style");
            style.textContent = "body{color:rgb(1, 2, 3)}";
            document.head.appendChild(style);
            // Violations are reported after the attempts, in a task of their own.
            await new Promise((done) => setTimeout(done, 0));
            const colour = getComputedStyle(document.body).color;
            style.remove();
            return [fetched, loaded, colour === "rgb(1, 2, 3)" ? "applied" : "not applied", window.vantrel2Violations.map((v) => v.split(" ")[0]).sort()];
        });
        expectEqual(JSON.stringify(attempts.slice(0, 3)), JSON.stringify(["refused", "refused", "not applied"]),
                    "fetch, image, injected style");
        for (const directive of ["connect-src", "img-src", "style-src-elem"]) {
            expect(attempts[3].includes(directive), `${directive} reported: ${attempts[3]}`);
        }
        // Those were this case's own: what the engines said about them is cleared.
        await page.evaluate(() => {
            window.vantrel2Violations.length = 0;
            if (window.vantrel2Trouble) window.vantrel2Trouble.length = 0;
        });
        page.trouble.length = 0;
        await tick(page, 7);
        await typeProduct(page, "椅子");
        await scriptDraws(page, [pick(0, 14)]);
        await page.click("#faming");
        expectEqual(await value(page, "#Text2"), "红色的椅子", "a press under the policy");
    }],

    // axe-core's WCAG 2.0 to 2.2 A and AA rules and its best practices, at a
    // desktop's size and a phone's. The
    // slots' contrast, black on black beneath Frame6, is what axe cannot
    // judge ("incomplete"), never a violation.
    ["axe-core: no violation at a desktop's and a phone's size", ownPage(async ({ engine }) => {
        const trouble = [];
        const sizes = [{ width: 1024, height: 768 }];
        sizes.push({ width: 360, height: 740 });
        for (const viewport of sizes) {
            const page = await openPage(engine, viewport);
            const found = await page.evaluateScript(axeSource, `
                axe.run(document, { runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a",
                    "wcag21aa", "wcag22aa", "best-practice"] }, resultTypes: ["violations"] })
                    .then((r) => r.violations.map((v) => v.id + " (" + v.nodes.length + ")"))`);
            expectEqual(found.join(", "), "", `violations at ${viewport.width} px`);
            trouble.push(...await troubleOf(page));
        }
        return trouble;
    })],

    ["the file: one page, at most 300 KB", async () => {
        const size = statSync(pagePath).size;
        expect(size <= 300 * 1024, `${size} bytes`);
    }],
];

// What a hung case's page was doing, if it still answers within 10 s.
async function stateOf(page) {
    if (!page) return "none opened";
    const state = page.evaluate(async () => JSON.stringify({
        visibility: document.visibilityState, ready: document.readyState,
        module: typeof window.Vantrel2Module, hook: typeof window.scriptDraws,
        focus: document.activeElement?.id, at: Math.round(performance.now()),
        frame: await new Promise((done) => {
            requestAnimationFrame(() => done("drawn"));
            setTimeout(() => done("none within 2 s"), 2000);
        }),
    }));
    const silence = new Promise((done) => setTimeout(() => done("no answer"), 10000).unref());
    return Promise.race([state.catch((error) => String(error)), silence]);
}

let failed = 0;
for (const name of engines) {
    const engine = await openEngine(name);
    try {
        for (const [caseName, body] of cases) {
            if (!caseName.includes(only)) continue;
            const label = `${name}: ${caseName}`;
            if (body.onlyIn && body.onlyIn !== name) {
                console.log(`SKIP ${label} (${body.onlyIn} only)`);
                continue;
            }
            const run = async () => {
                if (body.ownPage) return await body({ engine });
                const page = await openPage(engine);
                try {
                    await body({ page, engine });
                } catch (error) {
                    await page.close().catch(() => {});
                    throw error;
                }
                return await troubleOf(page);
            };
            // A case that hangs is named, and ends the run: the browser it
            // hangs in is no use to the cases after it.
            let timer;
            const deadline = new Promise((_, fail) => {
                timer = setTimeout(() => fail(new HungCase()), kCaseDeadlineSeconds * 1000);
            });
            try {
                const trouble = await Promise.race([run(), deadline]);
                expect(trouble.length === 0, trouble.join("; "));
                console.log(`PASS ${label}`);
            } catch (error) {
                ++failed;
                if (error instanceof HungCase) {
                    console.log(`FAIL ${label}: did not finish within ${kCaseDeadlineSeconds} s; ` +
                                `the page then: ${await stateOf(lastPage)}`);
                    process.exit(1);
                }
                console.log(`FAIL ${label}: ${error instanceof Failure ? error.message : error.stack}`);
            } finally {
                clearTimeout(timer);
            }
        }
    } finally {
        await engine.close();
    }
}
console.log(failed === 0 ? "all cases passed" : `${failed} case(s) failed`);
process.exit(failed === 0 ? 0 : 1);
