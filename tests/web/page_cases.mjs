// The table of window cases (tests/window_cases.txt), every row through the
// page's own input path in one engine: the start state set on the controls
// and checked, then WebDriver's (or Playwright's) keys and clicks, pastes
// from the X clipboard, filled from outside the browser, with Ctrl+V. Each
// engine shows its window on an Xvfb display of its own with a window
// manager, as on a desktop. The rows share a page, each setting its start
// state again; around each, no page error, no console error or warning, no
// request and no breach of the page's policy. The rows listed in tests/expectations/page.txt are skipped
// with their reasons.
//
//   node tests/web/page_cases.mjs build/web/vantrel2.html [--engine=E] [NAME-SUBSTRING]
import { execFileSync } from "node:child_process";

import { openEngine, pageTestArguments } from "./engines.mjs";
import { drawValue, loadExpectations, loadTable } from "./window_cases.mjs";

const { engines, pagePath, pageUrl, only } = pageTestArguments();

const table = loadTable();
const expectations = loadExpectations("page");
for (const { row } of expectations) {
    if (!table.cases.some((c) => c.name === row)) throw new Error(`page.txt names no row of the table: ${row}`);
}

class Failure extends Error {}
const expectEqual = (actual, expected, what) => {
    if (actual !== expected) {
        const show = (v) => JSON.stringify(v)?.slice(0, 200);
        throw new Failure(`${what}: got ${show(actual)}, want ${show(expected)}`);
    }
};
const expect = (condition, what) => {
    if (!condition) throw new Failure(what);
};

// What the live region tells of an empty result.
const kEmptyTold = "发明结果为空";

const selector = (id) => `[id="${id}"]`;

// The keys as each engine's driver names them. WebDriver's Enter (\uE007)
// is the keypad's and Return (\uE006) the main one, as Firefox has them;
// Puppeteer's "Enter" is the former.
const kKeyNames = {
    chromium: { KeypadEnter: "NumpadEnter" },
    firefox: { Enter: "\uE006", KeypadEnter: "\uE007" },
    webkit: { Enter: "Return" },
};
const keyName = (engine, key) => kKeyNames[engine][key] ?? key;

// The state of the window's controls, read in the page at once.
function readState() {
    const boxes = Array.from({ length: 20 }, (_, i) => document.getElementById(`Check${i + 1}`));
    const message = document.getElementById("message");
    return {
        ticked: boxes.filter((b) => b.checked && !b.indeterminate).map((b) => b.id),
        greyed: boxes.filter((b) => b.indeterminate).map((b) => b.id),
        focus: document.activeElement?.id ?? "",
        message: message.open && message.getBoundingClientRect().width > 0
            ? { text: document.getElementById("message-text").textContent,
                buttons: [...message.querySelectorAll("button")].map((b) => b.textContent) }
            : null,
    };
}

// The start state: every control as at the start but what the row names.
function setStart(start) {
    getSelection().removeAllRanges();
    for (let k = 1; k <= 20; ++k) {
        const box = document.getElementById(`Check${k}`);
        box.checked = start.ticked.includes(box.id);
        box.indeterminate = start.greyed.includes(box.id);
    }
    for (const field of document.querySelectorAll("#main input:not([type=checkbox]), #main textarea")) {
        field.value = start.texts[field.id] ?? "";
    }
    // Nothing told yet: what a row's press tells is checked with Text2.
    document.getElementById("announce").replaceChildren();
    document.getElementById(start.focus).focus();
}

// What the captions show, and where each box's caption stands against its box.
function readCaptions() {
    const text = (id) => document.getElementById(id)?.textContent ?? null;
    const out = { main: document.title, Frame3: text("Frame3-caption"), Frame1: text("Frame1-caption"),
        Frame6: text("Frame6-caption"), faming: text("faming"), rightOfBox: [] };
    for (let k = 1; k <= 20; ++k) {
        const caption = document.querySelector(`#Check${k}-label > span`);
        out[`Check${k}`] = caption.textContent;
        if (caption.getBoundingClientRect().left < document.getElementById(`Check${k}`).getBoundingClientRect().right) {
            out.rightOfBox.push(`Check${k}`);
        }
    }
    return out;
}

// The boxes (each with its caption: its label) that lie over a part of a slot.
function boxesOverSlots() {
    const slots = [...document.querySelectorAll(".slot")].map((e) => e.getBoundingClientRect());
    const over = [];
    for (let k = 1; k <= 20; ++k) {
        const b = document.getElementById(`Check${k}-label`).getBoundingClientRect();
        if (slots.some((s) => s.left < b.right && b.left < s.right && s.top < b.bottom && b.top < s.bottom)) {
            over.push(`Check${k}`);
        }
    }
    return over;
}

function centreOf(id) {
    const r = document.getElementById(id).getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];
}

// The X clipboard, filled by another program: a text, or an image and no
// text. xclip serves it from a process of its own, which takes the clipboard
// a moment after the command returns: the paste waits until the clipboard
// offers what was put there (and xclip stays until the display ends, saying
// so on its error output, which is left unread).
async function putOnClipboard(engine, text) {
    const env = { ...process.env, DISPLAY: engine.display };
    // Its output is read only when it reads the clipboard: when it fills it,
    // the process that stays would hold the pipe open.
    const xclip = (args, input) => execFileSync("xclip", ["-selection", "clipboard", ...args],
        { env, input, encoding: input === undefined ? "utf8" : undefined,
          stdio: ["pipe", input === undefined ? "pipe" : "ignore", "ignore"], timeout: 10000 });
    if (text === null) {
        xclip(["-t", "image/png", "-i"], Buffer.from("89504e470d0a1a0a", "hex"));
    } else {
        xclip(["-i"], text);
    }
    const offers = () => {
        try {
            const targets = xclip(["-o", "-t", "TARGETS"], undefined).split("\n");
            if (text === null) return targets.includes("image/png") && !targets.includes("UTF8_STRING");
            return targets.includes("UTF8_STRING") && xclip(["-o", "-t", "UTF8_STRING"], undefined) === text;
        } catch {
            return false;
        }
    };
    for (const deadline = Date.now() + 30000; !offers();) {
        if (Date.now() > deadline) throw new Failure("the clipboard never offered what was put there");
        await new Promise((resume) => setTimeout(resume, 20));
    }
}

const names = (item) => item.args.map((a) => a.text);
const sorted = (list) => [...list].sort((a, b) => Number(a.slice(5)) - Number(b.slice(5))).join(" ") || "none";

async function openPage(engine) {
    const page = await engine.newPage(pageUrl, { pagePath });
    await page.goto(pageUrl);
    await page.waitForFunction(() => typeof window.scriptDraws === "function");
    return page;
}

// What the page did wrong so far: what the engine heard, what the page
// heard itself (WebKitGTK's), and the breaches of the policy.
async function troubleSoFar(page) {
    // What a row's last step set off comes out by the next frame.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const inPage = await page.evaluate(() => [...(window.vantrel2Trouble ?? []),
        ...(window.vantrel2Violations ?? []).map((v) => `policy violated: ${v}`)]);
    return [...page.trouble, ...inPage];
}

// One row on the page as the last row left it: its start state set again
// and checked. What went wrong around it comes back.
async function runRow(engine, page, row) {
    const before = (await troubleSoFar(page)).length;
    const start = { ticked: [], greyed: [], texts: {}, focus: "Text3" };
    for (const item of row.start) {
        if (item.word === "ticked" || item.word === "greyed") start[item.word] = names(item);
        else if (item.word === "focus") start.focus = item.args[0].text;
        else start.texts[item.word] = item.args[0].text;
    }
    await page.evaluate(setStart, start);
    const state = await page.evaluate(readState);
    expectEqual(sorted(state.ticked), sorted(start.ticked), "ticked at the start");
    expectEqual(sorted(state.greyed), sorted(start.greyed), "greyed at the start");
    expectEqual(state.focus, start.focus, "focus at the start");
    const texts = await page.evaluate((ids) => ids.map((id) => document.getElementById(id).value),
        ["Text3", "Text2", ...Object.keys(start.texts)]);
    ["Text3", "Text2", ...Object.keys(start.texts)].forEach((id, i) =>
        expectEqual(texts[i], start.texts[id] ?? "", `${id} at the start`));

    const messages = [];
    // A message box is answered by a click on its button, as a person
    // would, once what it shows has been read.
    const answerMessage = async () => {
        const now = await page.evaluate(readState);
        if (!now.message) return;
        messages.push(now.message);
        await page.click("#message button");
        await page.waitForFunction(() => !document.getElementById("message").open);
    };
    const press = (key) => page.keyboard.press(keyName(engine.name, key));

    for (const step of row.steps) {
        const where = `window_cases.txt:${step.line}`;
        try {
            if (step.kind === "draws") {
                await page.evaluate((values) => window.scriptDraws(values.map(Number)),
                    step.items[0].args.map((a) => drawValue(a.text)));
            } else if (step.kind === "do") {
                for (const item of step.items) {
                    await act(page, engine, item, press);
                    await answerMessage();
                }
            } else {
                await check(page, step, messages);
            }
        } catch (error) {
            if (error instanceof Failure) error.message += ` (${where})`;
            throw error;
        }
    }
    return (await troubleSoFar(page)).slice(before);
}

async function act(page, engine, item, press) {
    const a = names(item);
    if (item.word === "click") {
        if (a[0] === "caption") {
            await page.click(`#${a[1]}-label > span`);
        } else if (a[1] === "at") {
            const [x, y] = await page.evaluate((id) => {
                const r = document.getElementById(id).getBoundingClientRect();
                return [r.left, r.top];
            }, a[0]);
            await page.clickAt(x + Number(a[2]) / 15, y + Number(a[3]) / 15);
        } else {
            const [x, y] = await page.evaluate(centreOf, a[0]);
            await page.clickAt(x, y);
        }
    } else if (item.word === "key") {
        const times = a[1] ? Number(a[1].slice(1)) : 1;
        for (let i = 0; i < times; ++i) await press(a[0]);
    } else if (item.word === "cycle") {
        const chain = table.chain;
        const step = a[0] === "Tab" ? 1 : -1;
        let at = chain.indexOf(await page.evaluate(() => document.activeElement.id));
        expect(at >= 0, "the focus is in the chain");
        for (let i = 0; i < chain.length; ++i) {
            await press(a[0]);
            at = (at + step + chain.length) % chain.length;
            expectEqual(await page.evaluate(() => document.activeElement.id), chain[at], `${a[0]} × ${i + 1}`);
        }
    } else if (item.word === "type") {
        await page.keyboard.type(a[0]);
    } else if (item.word === "paste") {
        await putOnClipboard(engine, item.args[0].quoted ? a[0] : null);
        await press("Control+v");
    } else {
        throw new Error(`the page's driver has no action ${item.word}`);
    }
}

async function check(page, step, messages) {
    const state = await page.evaluate(readState);
    let messageNamed = false;
    for (const item of step.items) {
        const a = names(item);
        if (item.word === "ticked") {
            expectEqual(sorted(state.ticked), sorted(a), "ticked");
        } else if (item.word === "greyed") {
            expectEqual(sorted(state.greyed), sorted(a), "greyed");
        } else if (item.word === "focus") {
            expectEqual(state.focus, a[0], "focus");
        } else if (item.word === "draws") {
            // The page cannot count its draws (see the note printed at the start).
        } else if (item.word === "message") {
            messageNamed = true;
            expectEqual(messages.length, 1, "message boxes shown");
            for (const part of a) expect(messages[0].text.includes(part), `message: ${messages[0].text}`);
        } else if (item.word === "button") {
            expectEqual(messages[0]?.buttons.join(), a[0], "the message box's button");
        } else if (item.word === "captions") {
            const shown = await page.evaluate(readCaptions);
            for (const [control, caption] of table.captions) expectEqual(shown[control], caption, `${control}'s caption`);
            expectEqual(shown.rightOfBox.join(), "", "captions not to the right of their boxes");
        } else if (item.word === "over-slots") {
            expectEqual(sorted(await page.evaluate(boxesOverSlots)), sorted(a), "boxes over the slots");
        } else if (/^Text/.test(item.word)) {
            expectEqual(await page.evaluate((id) => document.getElementById(id).value, item.word), a[0], item.word);
            // A press that ended well tells a screen reader what Text2
            // shows (an empty result as empty); a failure tells nothing.
            // The page tells it once the frame that shows the result is
            // done: asked after a task that follows the next frame.
            const told = await page.evaluate(() => new Promise((done) => requestAnimationFrame(() =>
                setTimeout(() => done(document.getElementById("announce").textContent), 0))));
            if (item.word === "Text2" && told !== "") {
                expectEqual(told, a[0] || kEmptyTold, "told to screen readers");
            }
        } else {
            throw new Error(`the page's driver cannot check ${item.word}`);
        }
    }
    if (!messageNamed) expectEqual(messages.map((m) => m.text).join(), "", "message boxes shown");
    messages.length = 0;
}

console.log("NOTE the page cannot count its draws: a row's `draws N` is not checked here");
let failed = 0;
for (const name of engines) {
    const engine = await openEngine(name, { display: true });
    // One page for the rows in turn, each setting its start state again; a
    // row that failed may have left anything behind, so the next gets a new
    // page.
    let page = null;
    try {
        for (const row of table.cases) {
            if (!row.name.includes(only)) continue;
            const label = `${name}: ${row.name}`;
            const skip = expectations.find((e) => e.row === row.name && (!e.engines || e.engines.includes(name)));
            if (skip) {
                console.log(`SKIP ${label} (${skip.reason})`);
                continue;
            }
            try {
                page ??= await openPage(engine);
                const trouble = await runRow(engine, page, row);
                expect(trouble.length === 0, trouble.join("; "));
                console.log(`PASS ${label}`);
            } catch (error) {
                ++failed;
                console.log(`FAIL ${label}: ${error instanceof Failure ? error.message : error.stack}`);
                await page?.close().catch(() => {});
                page = null;
            }
        }
        await page?.close();
    } finally {
        await engine.close();
    }
}
console.log(failed === 0 ? "all rows passed or were skipped with their reasons" : `${failed} row(s) failed`);
process.exit(failed === 0 ? 0 : 1);
