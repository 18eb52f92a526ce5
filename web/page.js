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
        // Form_Load's Text2 empty, as the page has it unless the browser
        // kept what it held: here, before any press can write it.
        const result = byId("Text2");
        if (document.activeElement !== result) result.value = "";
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
    // told twice, and an empty result told as empty. A failure is told by
    // its message box, as any dialog is.
    //
    // The region is written once the frame that shows the result is done.
    // A press rewrites up to 60 word slots, and Chromium tells a screen
    // reader of everything that changed by then in one burst, in no set
    // order; Orca 43 drops a text change off the focus while more than 50
    // events wait behind it, as they do on a busy machine. Written later,
    // the result comes in a burst of its own, after the slots'.
    const press = () => {
        module._vantrel2_press();
        if (byId("message").open) return;
        const announcement = byId("announce");
        const told = document.createElement("p");
        told.textContent = fieldsOf().result.value || announcement.dataset.empty;
        requestAnimationFrame(() =>
            setTimeout(() => {
                if (!byId("message").open) announcement.replaceChildren(told);
            }, 0),
        );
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
    // window was first drawn, else here), then the start, unless a press
    // has started it already: once the first frame is on the screen, so
    // that nothing of either competes with showing it. The first callback runs just before the first frame is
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
                    start();
                }, 0),
            ),
        ),
    );
})();
