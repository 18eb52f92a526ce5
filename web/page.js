// What the static page lacks of the desktop window: the composer behind
// faming, the tab cycle that never leaves the window, a focus that a click
// beside the controls does not take away, Enter and Escape that start
// nothing, the message box of a failed press, and the result told to screen
// readers. Every rule of the program lives in the module; this only draws
// and forwards.
//
// This runs before the window is first drawn, so it does no more then than
// listen: every element is looked up when first needed, after that.
"use strict";
(() => {
    const byId = (id) => document.getElementById(id);

    // The fields the module reads and writes, looked up once.
    let fields = null;
    const fieldsOf = () =>
        (fields ??= {
            boxes: Array.from({ length: 20 }, (_, k) => byId(`Check${k + 1}`)),
            product: byId("Text3"),
            result: byId("Text2"),
            // Filled as the slots are made, before the module can ask.
            slots: [],
        });

    // The word slots wait as text until the module starts or the first Tab
    // comes, whichever is sooner: then they are made in its place, once.
    const placeSlots = () => {
        const slotText = byId("slots");
        if (!slotText) return;
        slotText.insertAdjacentHTML("afterend", slotText.textContent);
        slotText.remove();
        fieldsOf().slots = Array.from({ length: 61 }, (_, i) => byId(`Text1(${i})`));
    };

    // The controls in the document's order, which is the tab order: Text3,
    // faming, Text2, the boxes, then the word slots, unseen.
    const stops = () => Array.from(byId("main").querySelectorAll("input,textarea,button"));

    // Tab whatever the engine calls it: WebKitGTK reports Shift+Tab with
    // key "Unidentified", and only code or keyCode say that it is Tab.
    const isTab = (event) => event.key === "Tab" || event.code === "Tab" || event.keyCode === 9;

    // Tab and Shift+Tab go round the stops and never leave the window.
    document.addEventListener("keydown", (event) => {
        if (isTab(event) && !event.altKey && !event.ctrlKey && !event.metaKey) {
            if (byId("message").open) return;
            // A Tab may come before the start has placed the slots.
            placeSlots();
            const order = stops();
            const at = order.indexOf(document.activeElement);
            const step = event.shiftKey ? -1 : 1;
            const next = at < 0 ? 0 : (at + step + order.length) % order.length;
            event.preventDefault();
            order[next].focus({ preventScroll: true });
        } else if (event.key === "Enter" && event.target.id === "faming") {
            // faming is not the default button: Enter does not press it.
            event.preventDefault();
        }
    });

    // A press on anything that is not a control (the background, a frame, a
    // caption) leaves the focus where it was, as in the desktop window. A
    // box's caption ticks its box and gives it the focus, as the box itself.
    document.addEventListener("mousedown", (event) => {
        if (byId("message").open) return;
        const target = event.target instanceof Element ? event.target : null;
        if (target?.closest("input,textarea,button")) return;
        event.preventDefault();
        const box = target?.closest("label")?.querySelector("input");
        if (box) box.focus({ preventScroll: true });
    });

    const showFailure = (text) => {
        byId("message-text").textContent = text;
        byId("message").showModal();
    };

    // Raw DEFLATE (RFC 1951), as make_page packs the module, into size
    // bytes: stored, fixed and dynamic Huffman blocks. The codes are read a
    // bit at a time, as in the format's own description.
    const inflate = (input, size) => {
        const out = new Uint8Array(size);
        let at = 0;
        // The bits not yet taken of the bytes read so far (fewer than 8
        // between calls), lowest first.
        let next = 0;
        let hold = 0;
        let held = 0;
        const bits = (n) => {
            for (; held < n; held += 8) {
                if (next >= input.length) throw new Error("the module is cut short");
                hold |= input[next++] << held;
            }
            const value = hold & ((1 << n) - 1);
            hold >>>= n;
            held -= n;
            return value;
        };
        // A canonical code from its lengths: how many codes of each length,
        // and the symbols in code order.
        const code = (lengths) => {
            const count = new Uint16Array(16);
            for (const length of lengths) ++count[length];
            count[0] = 0;
            const offset = new Uint16Array(16);
            for (let length = 1; length < 16; ++length) offset[length] = offset[length - 1] + count[length - 1];
            const symbol = new Uint16Array(lengths.length);
            lengths.forEach((length, s) => {
                if (length) symbol[offset[length]++] = s;
            });
            return { count, symbol };
        };
        const decode = ({ count, symbol }) => {
            for (let length = 1, value = 0, first = 0, index = 0; length < 16; ++length) {
                value |= bits(1);
                if (value - count[length] < first) return symbol[index + value - first];
                index += count[length];
                first = (first + count[length]) << 1;
                value <<= 1;
            }
            throw new Error("the module is damaged");
        };
        // Lengths 3 to 258 and distances 1 to 32768: each code's base and
        // how many extra bits follow it.
        const lengthExtra = Array.from({ length: 29 }, (_, i) => (i < 8 || i === 28 ? 0 : (i >> 2) - 1));
        const lengthBase = [3];
        for (let i = 0; i < 27; ++i) lengthBase.push(lengthBase[i] + (1 << lengthExtra[i]));
        lengthBase.push(258);
        const distanceExtra = Array.from({ length: 30 }, (_, i) => (i < 4 ? 0 : (i >> 1) - 1));
        const distanceBase = [1];
        for (let i = 0; i < 29; ++i) distanceBase.push(distanceBase[i] + (1 << distanceExtra[i]));
        let fixed = null;
        for (let last = 0; !last;) {
            last = bits(1);
            const type = bits(2);
            if (type === 0) {
                hold = held = 0;
                const length = bits(16);
                if ((length ^ bits(16)) !== 0xffff) throw new Error("the module is damaged");
                out.set(input.subarray(next, next + length), at);
                at += length;
                next += length;
                continue;
            }
            let literals;
            let distances;
            if (type === 1) {
                fixed ??= [
                    code(Array.from({ length: 288 }, (_, s) => (s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8))),
                    code(new Array(30).fill(5)),
                ];
                [literals, distances] = fixed;
            } else if (type === 2) {
                const literalCount = bits(5) + 257;
                const distanceCount = bits(5) + 1;
                const lengthCount = bits(4) + 4;
                const order = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15];
                const lengthLengths = new Array(19).fill(0);
                for (let i = 0; i < lengthCount; ++i) lengthLengths[order[i]] = bits(3);
                const lengthCode = code(lengthLengths);
                const lengths = [];
                while (lengths.length < literalCount + distanceCount) {
                    const s = decode(lengthCode);
                    if (s < 16) {
                        lengths.push(s);
                    } else {
                        if (s === 16 && !lengths.length) throw new Error("the module is damaged");
                        const [value, repeat] =
                            s === 16 ? [lengths.at(-1), 3 + bits(2)] : s === 17 ? [0, 3 + bits(3)] : [0, 11 + bits(7)];
                        for (let i = 0; i < repeat; ++i) lengths.push(value);
                    }
                }
                literals = code(lengths.slice(0, literalCount));
                distances = code(lengths.slice(literalCount, literalCount + distanceCount));
            } else {
                throw new Error("the module is damaged");
            }
            for (let s = decode(literals); s !== 256; s = decode(literals)) {
                if (s < 256) {
                    out[at++] = s;
                    continue;
                }
                const length = lengthBase[s - 257] + bits(lengthExtra[s - 257]);
                const d = decode(distances);
                const distance = distanceBase[d] + bits(distanceExtra[d]);
                for (let i = 0; i < length; ++i, ++at) out[at] = out[at - distance];
            }
        }
        if (at !== size) throw new Error("the module is damaged");
        return out;
    };

    // The module, started once the window has been drawn: its loader and
    // its WebAssembly wait in the page, packed, until then. The start runs
    // in short tasks, one after the other (the word slots, the bytes, the
    // loader, then the compilation, which the engine does aside), so that no
    // single one keeps a key or a click waiting. A press that comes before
    // the module is ready starts it at once and runs as soon as it is.
    let module = null;
    let started = false;
    const waiting = [];
    const nextTask = () => new Promise((resume) => setTimeout(resume, 0));
    const start = async () => {
        if (started) return;
        started = true;
        // The first frame, or a press, may come while the rest of the file
        // is still arriving: the module's text follows this script, and
        // only a whole document has it whole.
        if (document.readyState === "loading") {
            await new Promise((resume) => document.addEventListener("DOMContentLoaded", resume, { once: true }));
        }
        placeSlots();
        await nextTask();
        const packed = byId("module");
        const text = atob(packed.textContent.trim());
        const deflated = new Uint8Array(text.length);
        for (let i = 0; i < text.length; ++i) deflated[i] = text.charCodeAt(i);
        await nextTask();
        const bytes = inflate(deflated, Number(packed.dataset.size));
        const loaderSize = Number(packed.dataset.loader);
        await nextTask();
        const script = document.createElement("script");
        script.textContent = new TextDecoder().decode(bytes.subarray(0, loaderSize));
        document.head.appendChild(script);
        await nextTask();
        const instance = await Vantrel2Module({ wasmBinary: bytes.subarray(loaderSize) });
        instance.vantrel2Fields = fieldsOf();
        instance.vantrel2ShowFailure = showFailure;
        module = instance;
        for (const press of waiting.splice(0)) press();
        // A test that defined this hook before the page's scripts ran
        // scripts the next draws, as the desktop window tests do.
        if (typeof window.vantrel2TestHook === "function") {
            window.vantrel2TestHook({
                scriptDraws: (values) => values.forEach((u) => module._vantrel2_script_draw(u)),
            });
        }
    };
    // A press, and its result told to screen readers through the live
    // region, after whatever they are saying, with the focus left on
    // faming: a new paragraph each time, so that the same phrase twice is
    // told twice, and an empty result told as empty. A paragraph and not
    // bare text: a press also rewrites the word slots, and Orca 48 drops
    // that burst of text changes, the region's among them, but still tells
    // an element added to a live region. A failure is told by its message
    // box, as any dialog is.
    const press = () => {
        module._vantrel2_press();
        if (byId("message").open) return;
        const announcement = byId("announce");
        const told = document.createElement("p");
        told.textContent = fieldsOf().result.value || announcement.dataset.empty;
        announcement.replaceChildren(told);
    };

    // The click of faming presses it. Any other click that is not on a
    // control: the caption's click ticks its box here, not by the label's
    // own activation: Chromium withholds that while text is selected
    // anywhere in the page (it takes the click for the end of a drag over
    // the caption), and the press above, kept from moving the caret, leaves
    // such a selection in place (a result selected to be copied, say).
    document.addEventListener("click", (event) => {
        const target = event.target instanceof Element ? event.target : null;
        if (target?.id === "faming") {
            if (module) {
                press();
            } else {
                waiting.push(press);
                start();
            }
            return;
        }
        if (target?.closest("input,textarea,button")) return;
        const box = target?.closest("label")?.querySelector("input");
        if (!box) return;
        event.preventDefault();
        box.click();
    });

    // Form_Load (the caret in Text3, where autofocus has put it as the
    // window was first drawn, else here; Text2 empty, as the page has it
    // unless the browser kept what it held), then the start: once the first
    // frame is on the screen, so that nothing of either competes with
    // showing it. The first callback runs just before the first frame is
    // drawn, the second just before the next one; the engine tells when the
    // first has been shown (a frame drawn is not yet a frame shown: on a
    // busy machine the showing comes later), and should it never tell (an
    // engine without paint timing, a page opened out of sight), a second
    // after is soon enough.
    const shown = new Promise((resume) => {
        if (!PerformanceObserver.supportedEntryTypes?.includes("paint")) return resume();
        new PerformanceObserver((_, observer) => {
            observer.disconnect();
            resume();
        }).observe({ type: "paint", buffered: true });
        setTimeout(resume, 1000);
    });
    requestAnimationFrame(() =>
        requestAnimationFrame(() =>
            shown.then(() =>
                setTimeout(() => {
                    if (document.activeElement === document.body) byId("Text3").focus({ preventScroll: true });
                    const result = byId("Text2");
                    if (document.activeElement !== result) result.value = "";
                    start();
                }, 0),
            ),
        ),
    );
})();
