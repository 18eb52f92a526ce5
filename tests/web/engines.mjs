// The three engines that the page's tests drive, all from Debian's packages,
// behind one small page interface (the part of Playwright's that the tests
// use), so that every case runs unchanged in each:
//
//   chromium  Debian's Chromium through playwright-core (chromium.mjs)
//   firefox   Debian's Firefox ESR through puppeteer-core over WebDriver BiDi
//   webkit    WebKitGTK's MiniBrowser through WebKitWebDriver, over plain
//             WebDriver HTTP, on an Xvfb display of its own
//
// None of them reaches the network: Chromium by its switches, Firefox by its
// preferences, and MiniBrowser has nothing that calls home.
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

import puppeteer from "puppeteer-core";

import { launch as launchChromium } from "./chromium.mjs";

export const kEngines = ["chromium", "firefox", "webkit"];

// A page test's command line: PAGE [--engine=E] [NAME-SUBSTRING]; every
// engine unless one is named, and every case unless a part of its name is.
export function pageTestArguments(args = process.argv.slice(2)) {
    const engineArg = args.find((a) => a.startsWith("--engine="));
    const plain = args.filter((a) => !a.startsWith("--engine="));
    const pagePath = resolve(plain[0] ?? "build/web/vantrel2.html");
    return {
        engines: engineArg ? [engineArg.slice("--engine=".length)] : kEngines,
        pagePath,
        pageUrl: pathToFileURL(pagePath).href,
        only: plain[1] ?? "",
    };
}

// Playwright's names of keys, as the cases write them.
const kWebDriverKeys = { Tab: "\uE004", Shift: "\uE008", Enter: "\uE007", Escape: "\uE00C", Space: " ",
    Control: "\uE009", Return: "\uE006", NumpadEnter: "\uE007", Home: "\uE011", End: "\uE010" };

// What every page records from its first script on: the test hook that
// scripts the draws, and the Content-Security-Policy violations.
function recorder() {
    window.vantrel2TestHook = (hook) => {
        window.scriptDraws = hook.scriptDraws;
    };
    window.vantrel2Violations = [];
    document.addEventListener("securitypolicyviolation", (event) => {
        window.vantrel2Violations.push(`${event.effectiveDirective} ${event.blockedURI}`);
    });
}

const short = (text) => (text.length > 300 ? `${text.slice(0, 300)}…` : text);

// What a page does wrong, into trouble: an uncaught error, an error or a
// warning in the console (the warning's type is "warning" in Playwright,
// "warn" in Puppeteer), a request for anything but the page itself.
function recordTrouble(page, pageUrl, trouble, warning) {
    page.on("pageerror", (error) => trouble.push(short(`page error: ${error.message}`)));
    page.on("console", (message) => {
        if (message.type() === "error" || message.type() === warning) {
            trouble.push(short(`console ${message.type()}: ${message.text()}`));
        }
    });
    page.on("request", (request) => {
        if (request.url() !== pageUrl && !request.url().startsWith("data:")) {
            trouble.push(short(`request: ${request.url()}`));
        }
    });
}

// ---------------------------------------------------------------- Chromium

class ChromiumPage {
    constructor(context, page, pageUrl) {
        this.engine = "chromium";
        this.context = context;
        this.raw = page;
        this.trouble = [];
        this.keyboard = page.keyboard;
        recordTrouble(page, pageUrl, this.trouble, "warning");
    }
    goto(url) { return this.raw.goto(url); }
    evaluate(fn, arg) { return this.raw.evaluate(fn, arg); }
    // A script's text (statements, then an expression whose value, a
    // promise waited for, comes back), run as the engine's own tools run
    // theirs: outside the page's Content-Security-Policy.
    evaluateScript(setup, expression) { return this.raw.evaluate(`${setup};\n${expression}`); }
    // Asked every 10 ms, not every frame: a case may have stopped the frames.
    waitForFunction(fn, arg) { return this.raw.waitForFunction(fn, arg, { timeout: 0, polling: 10 }); }
    click(selector) { return this.raw.click(selector); }
    clickAt(x, y) { return this.raw.mouse.click(x, y); }
    focus(selector) { return this.raw.focus(selector); }
    shot(selector) { return this.raw.locator(selector).screenshot(); }
    close() { return this.context.close(); }
}

async function chromium({ display } = {}) {
    const desktop = display ? await startDesktop() : null;
    const browser = await launchChromium(desktop ? { headless: false, env: desktop.env } : {});
    return {
        name: "chromium",
        display: desktop?.display,
        async newPage(pageUrl, { viewport, initScript } = {}) {
            const context = await browser.newContext({ viewport: viewport ?? { width: 800, height: 400 } });
            const page = new ChromiumPage(context, await context.newPage(), pageUrl);
            await page.raw.addInitScript(initScript ?? recorder);
            return page;
        },
        close: () => browser.close().finally(() => desktop?.stop()),
    };
}

// ----------------------------------------------------------------- Firefox

// Firefox's own connections, all off: updates, telemetry, remote settings,
// captive portal and connectivity checks, safe browsing, add-on and
// extension lookups, push, DNS prefetch and speculative connections.
const kFirefoxPrefs = {
    "app.update.disabledForTesting": true,
    "app.update.auto": false,
    "browser.aboutHomeSnippets.updateUrl": "",
    "browser.safebrowsing.malware.enabled": false,
    "browser.safebrowsing.phishing.enabled": false,
    "browser.safebrowsing.downloads.enabled": false,
    "browser.safebrowsing.provider.mozilla.updateURL": "",
    "browser.search.update": false,
    "browser.topsites.contile.enabled": false,
    "browser.newtabpage.activity-stream.feeds.system.topstories": false,
    "captivedetect.canonicalURL": "",
    "datareporting.healthreport.uploadEnabled": false,
    "datareporting.policy.dataSubmissionEnabled": false,
    "dom.push.connection.enabled": false,
    "extensions.getAddons.cache.enabled": false,
    "extensions.update.enabled": false,
    "extensions.blocklist.enabled": false,
    "network.captive-portal-service.enabled": false,
    "network.connectivity-service.enabled": false,
    "network.dns.disablePrefetch": true,
    "network.http.speculative-parallel-limit": 0,
    "network.prefetch-next": false,
    "services.settings.server": "",
    "toolkit.telemetry.enabled": false,
    "toolkit.telemetry.server": "",
};

class FirefoxPage {
    constructor(context, page, pageUrl) {
        this.engine = "firefox";
        this.context = context;
        this.raw = page;
        this.trouble = [];
        recordTrouble(page, pageUrl, this.trouble, "warn");
        const keyboard = page.keyboard;
        this.keyboard = {
            async press(key) {
                const parts = key.split("+");
                const last = parts.pop();
                for (const modifier of parts) await keyboard.down(modifier);
                await keyboard.press(last === "Space" ? " " : last);
                for (const modifier of parts.reverse()) await keyboard.up(modifier);
            },
            type: (text) => keyboard.type(text),
            // A paste: one insertion into the focused field, through the
            // editor, as the clipboard's text arrives.
            insertText: (text) => page.evaluate((t) => document.execCommand("insertText", false, t), text),
        };
    }
    goto(url) { return this.raw.goto(url); }
    evaluate(fn, arg) { return this.raw.evaluate(fn, arg); }
    evaluateScript(setup, expression) { return this.raw.evaluate(`${setup};\n${expression}`); }
    waitForFunction(fn, arg) { return this.raw.waitForFunction(fn, { timeout: 0, polling: 10 }, arg); }
    click(selector) { return this.raw.click(selector); }
    clickAt(x, y) { return this.raw.mouse.click(x, y); }
    focus(selector) { return this.raw.focus(selector); }
    async shot(selector) {
        const element = await this.raw.$(selector);
        return Buffer.from(await element.screenshot());
    }
    close() { return this.context.close(); }
}

async function firefox({ display } = {}) {
    const desktop = display ? await startDesktop() : null;
    const browser = await puppeteer.launch({
        browser: "firefox",
        executablePath: process.env.VANTREL2_FIREFOX ?? "/usr/bin/firefox-esr",
        headless: !desktop,
        env: desktop?.env,
        extraPrefsFirefox: kFirefoxPrefs,
    });
    return {
        name: "firefox",
        display: desktop?.display,
        async newPage(pageUrl, { viewport, initScript } = {}) {
            const context = await browser.createBrowserContext();
            const raw = await context.newPage();
            await raw.setViewport(viewport ?? { width: 800, height: 400 });
            const page = new FirefoxPage(context, raw, pageUrl);
            await raw.evaluateOnNewDocument(initScript ?? recorder);
            return page;
        },
        close: () => browser.close().finally(() => desktop?.stop()),
    };
}

// ------------------------------------------------------------------ WebKit

// An Xvfb display of its own, ready once it has written its number.
function startXvfb() {
    return new Promise((resolve, reject) => {
        const xvfb = spawn("Xvfb", ["-displayfd", "3", "-noreset", "-nolisten", "tcp",
            "-screen", "0", "1280x1024x24"], { stdio: ["ignore", "ignore", "pipe", "pipe"] });
        let number = "";
        xvfb.stdio[3].on("data", (data) => {
            number += data;
            if (number.includes("\n")) resolve({ display: `:${number.trim()}`, process: xvfb });
        });
        xvfb.on("exit", (code) => reject(new Error(`Xvfb ended (${code})`)));
    });
}

// A real display for a browser that shows its windows: Xvfb with openbox,
// which gives the browser's window the input focus as a desktop does. Ready
// once openbox has put up its mark on the root window.
async function startDesktop() {
    const xvfb = await startXvfb();
    const env = { ...process.env, DISPLAY: xvfb.display };
    const wm = spawn("openbox", ["--sm-disable"], { stdio: "ignore", env });
    const stop = () => {
        wm.kill();
        xvfb.process.kill();
    };
    process.on("exit", stop);
    for (;;) {
        const mark = spawnSync("xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"], { env, encoding: "utf8" });
        if (/window id/.test(mark.stdout ?? "")) break;
        if (wm.exitCode !== null) throw new Error("openbox ended");
        await new Promise((resume) => setTimeout(resume, 50));
    }
    return { display: xvfb.display, env, stop };
}

function freePort() {
    return new Promise((resolve) => {
        const server = createServer();
        server.listen(0, "127.0.0.1", () => {
            const { port } = server.address();
            server.close(() => resolve(port));
        });
    });
}

// WebKitGTK's own browser, which its package keeps beside the library.
function miniBrowser() {
    if (process.env.VANTREL2_MINIBROWSER) return process.env.VANTREL2_MINIBROWSER;
    const triplet = { x64: "x86_64", arm64: "aarch64" }[process.arch] ?? process.arch;
    for (const api of ["webkit2gtk-4.1", "webkitgtk-6.0"]) {
        const path = `/usr/lib/${triplet}-linux-gnu/${api}/MiniBrowser`;
        if (existsSync(path)) return path;
    }
    throw new Error("no MiniBrowser (package libwebkit2gtk-4.1-0, with webkit2gtk-driver)");
}

class WebDriverSession {
    constructor(base, id) {
        this.base = base;
        this.id = id;
    }
    async send(method, path, body) {
        const response = await fetch(`${this.base}/session/${this.id}${path}`, {
            method,
            headers: { "content-type": "application/json" },
            body: body === undefined ? undefined : JSON.stringify(body),
        });
        const { value } = await response.json();
        if (!response.ok) throw new Error(`WebDriver ${path}: ${value.error}: ${value.message}`);
        return value;
    }
    async element(selector) {
        const found = await this.send("POST", "/element", { using: "css selector", value: selector });
        return Object.values(found)[0];
    }
    actions(actions) { return this.send("POST", "/actions", { actions }); }
}

// The page's own text with the recorder put before everything else in its
// head (before the page's Content-Security-Policy, which applies only to what
// follows it): classic WebDriver has no script that runs before the page's.
function instrumentedCopy(pagePath, scratch, initScript) {
    const text = readFileSync(pagePath, "utf8");
    const at = text.indexOf("<head>") + "<head>".length;
    const watcher = `(${initScript ?? recorder})();(${watchTrouble})();`;
    const path = join(scratch, "page.html");
    writeFileSync(path, `${text.slice(0, at)}\n<script>${watcher}</script>${text.slice(at)}`);
    return path;
}

// MiniBrowser keeps its window wide enough for its tool bar, so its
// viewport is never narrower than this. A phone's width is had instead from
// a frame of that width at the top left of a wider window: the page inside
// lays itself out, and answers its media queries, by the frame's size.
const kNarrowestWindow = 480;
function framedCopy(scratch, { width, height }) {
    const path = join(scratch, "frame.html");
    writeFileSync(path, `<!DOCTYPE html><meta charset="utf-8"><style>html,body{margin:0}` +
        `iframe{display:block;border:0}</style><iframe src="page.html" width="${width}" height="${height}"></iframe>`);
    return path;
}

// What Playwright and puppeteer hear from the engine, heard from inside the
// page: uncaught errors, console errors and warnings, and every resource
// that the page asked for.
function watchTrouble() {
    window.vantrel2Trouble = [];
    const note = (what) => window.vantrel2Trouble.push(String(what).slice(0, 300));
    window.addEventListener("error", (event) => note(`page error: ${event.message}`));
    window.addEventListener("unhandledrejection", (event) => note(`page error: ${event.reason}`));
    for (const level of ["error", "warn"]) {
        const original = console[level];
        console[level] = (...args) => {
            note(`console ${level}: ${args.join(" ")}`);
            original.apply(console, args);
        };
    }
    new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) {
            if (!entry.name.startsWith("data:")) note(`request: ${entry.name}`);
        }
    }).observe({ type: "resource", buffered: true });
}

class WebKitPage {
    constructor(session, pageUrl) {
        this.engine = "webkit";
        this.session = session;
        this.pageUrl = pageUrl;
        this.trouble = [];
        const keyAction = (value, down) => ({ type: down ? "keyDown" : "keyUp", value });
        const keys = (sequence) => session.actions([{ type: "key", id: "keyboard", actions: sequence }]);
        this.keyboard = {
            press(key) {
                const parts = key.split("+").map((part) => kWebDriverKeys[part] ?? part);
                return keys([...parts.map((k) => keyAction(k, true)),
                    ...parts.reverse().map((k) => keyAction(k, false))]);
            },
            type: (text) => keys([...text].flatMap((c) => [keyAction(c, true), keyAction(c, false)])),
            insertText: (text) => this.evaluate((t) => document.execCommand("insertText", false, t), text),
        };
    }
    // A page in a frame (a phone's width) is opened through its wrapper,
    // and everything after runs in the frame, as if it were the window.
    async goto(url) {
        await this.session.send("POST", "/url", { url: url === this.pageUrl ? this.openUrl : url });
        if (url === this.pageUrl && this.openUrl !== this.copyUrl) await this.session.send("POST", "/frame", { id: 0 });
    }
    // The function travels as its text, the argument as JSON; a promise is
    // waited for.
    evaluate(fn, arg) {
        const script = `const done = arguments[arguments.length - 1];
            Promise.resolve((${fn})(arguments[0])).then((value) => done({ value }),
                (error) => done({ error: String(error && error.stack || error) }));`;
        return this.session.send("POST", "/execute/async", { script, args: [arg ?? null] })
            .then((result) => {
                if (result.error) throw new Error(result.error);
                return result.value;
            });
    }
    // The text becomes the body of WebDriver's script function, which the
    // page's policy does not govern (an eval inside it would be).
    evaluateScript(setup, expression) {
        return this.session.send("POST", "/execute/async", {
            script: `const done = arguments[arguments.length - 1];\n${setup};
                Promise.resolve(${expression}).then(done, (e) => done({ error: String(e) }));`,
            args: [] });
    }
    // Asks again, once the page has run its next task, until the function
    // holds (not a frame later: a case may have stopped the frames).
    async waitForFunction(fn, arg) {
        while (!(await this.evaluate(fn, arg))) {
            await this.evaluate(() => new Promise((done) => setTimeout(done, 0)));
        }
    }
    async click(selector) {
        const element = await this.session.element(selector);
        return this.session.actions([{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" },
            actions: [{ type: "pointerMove", origin: { "element-6066-11e4-a52e-4f735466cecf": element }, x: 0, y: 0 },
                { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }] }]);
    }
    clickAt(x, y) {
        return this.session.actions([{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" },
            actions: [{ type: "pointerMove", origin: "viewport", x: Math.round(x), y: Math.round(y) },
                { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }] }]);
    }
    focus(selector) { return this.evaluate((s) => document.querySelector(s).focus(), selector); }
    async shot(selector) {
        const element = await this.session.element(selector);
        return Buffer.from(await this.session.send("GET", `/element/${element}/screenshot`), "base64");
    }
    async collectTrouble() {
        this.trouble.push(...await this.evaluate(() => window.vantrel2Trouble ?? []));
    }
    // The session stays for the next page (a MiniBrowser takes a while to
    // start); that page loads afresh.
    async close() {
        await this.collectTrouble();
        await this.session.send("POST", "/url", { url: "about:blank" });
        rmSync(this.scratch, { recursive: true, force: true });
    }
}

async function webkit() {
    const xvfb = await startXvfb();
    const port = await freePort();
    const driver = spawn(process.env.VANTREL2_WEBKITWEBDRIVER ?? "WebKitWebDriver", [`--port=${port}`,
        // A case that failed before closing its page leaves its session:
        // the next one takes its place.
        "--replace-on-new-session"],
        { stdio: ["ignore", "ignore", "inherit"], env: { ...process.env, DISPLAY: xvfb.display,
            // Tiles painted on the CPU, GL left to the compositor alone:
            // painting them with GL from a thread of its own beside the
            // compositor's, WebKitGTK 2.50 on Debian 12's software GL
            // (llvmpipe) crashed its web process in the compositor thread
            // once in some fifty runs of the page's suite.
            WEBKIT_SKIA_ENABLE_CPU_RENDERING: "1" } });
    // Whatever way this process ends, the display and the driver end too.
    process.on("exit", () => {
        driver.kill();
        xvfb.process.kill();
    });
    const base = `http://127.0.0.1:${port}`;
    // Ready once it answers its status: asked again every 50 ms until then.
    for (;;) {
        const ready = await fetch(`${base}/status`).then((response) => response.ok, () => false);
        if (ready) break;
        if (driver.exitCode !== null) throw new Error("WebKitWebDriver ended");
        await new Promise((resume) => setTimeout(resume, 50));
    }
    const browser = miniBrowser();
    let session = null;
    return {
        name: "webkit",
        display: xvfb.display,
        async newPage(pageUrl, { viewport, initScript, pagePath } = {}) {
            session ??= await newSession();
            const page = new WebKitPage(session, pageUrl);
            page.scratch = mkdtempSync(join(tmpdir(), "vantrel2-webkit-"));
            page.copyUrl = pathToFileURL(instrumentedCopy(pagePath, page.scratch, initScript)).href;
            page.openUrl = page.copyUrl;
            const size = viewport ?? { width: 800, height: 400 };
            if (size.width < kNarrowestWindow) {
                page.openUrl = pathToFileURL(framedCopy(page.scratch, size)).href;
                await page.resize({ width: kNarrowestWindow, height: size.height });
            } else {
                await page.resize(size);
            }
            return page;
        },
        async close() {
            if (session) await session.send("DELETE", "").catch(() => {});
            driver.kill();
            xvfb.process.kill();
        },
    };
    async function newSession() {
        const response = await fetch(`${base}/session`, {
            method: "POST",
            headers: { "content-type": "application/json" },
            body: JSON.stringify({ capabilities: { alwaysMatch: {
                "webkitgtk:browserOptions": { binary: browser, args: ["--automation"] } } } }),
        });
        const { value } = await response.json();
        if (!response.ok) throw new Error(`WebDriver session: ${value.message}`);
        return new WebDriverSession(base, value.sessionId);
    }
}

// WebDriver sizes the whole window: the viewport is found by trying. The X
// server, with no window manager, resizes when it gets to it: the viewport
// is read once it stays the same from one frame to the next.
WebKitPage.prototype.resize = async function resize({ width, height }) {
    await this.session.send("POST", "/url", { url: "about:blank" });
    const settled = async () => {
        let last = [];
        for (;;) {
            const now = await this.evaluate(() => new Promise((done) =>
                requestAnimationFrame(() => done([innerWidth, innerHeight]))));
            if (now[0] === last[0] && now[1] === last[1]) return now;
            last = now;
        }
    };
    let inner = await settled();
    let rect = { width, height };
    for (let round = 0; round < 4; ++round) {
        if (inner[0] === width && inner[1] === height) return;
        if (round > 0) rect = { width: rect.width + width - inner[0], height: rect.height + height - inner[1] };
        await this.session.send("POST", "/window/rect", rect);
        inner = await settled();
    }
    throw new Error(`WebKit: no ${width}×${height} viewport (${inner.join("×")})`);
};

// With { display: true }, Chromium and Firefox show their windows on a
// display of their own (WebKitGTK always does); engine.display names it.
export async function openEngine(name, options = {}) {
    if (name === "chromium") return chromium(options);
    if (name === "firefox") return firefox(options);
    if (name === "webkit") return webkit();
    throw new Error(`no engine ${name}`);
}
