// What the static page lacks of the desktop window: the composer behind
// faming, the tab cycle that never leaves the window, a focus that a click
// beside the controls does not take away, Enter and Escape that start
// nothing, the message box of a failed press, and the result told to screen
// readers. Every rule of the program lives in the module; this only draws
// and forwards.
"use strict";
(() => {
    const main = document.getElementById("main");
    const byId = (id) => document.getElementById(id);

    // The word slots wait in a template until the module starts or the
    // first Tab comes, whichever is sooner; the fields are the very
    // elements, wherever they are.
    const slotTemplate = byId("slots");
    const placeSlots = () => {
        if (slotTemplate.isConnected) slotTemplate.replaceWith(slotTemplate.content);
    };

    // The controls in the document's order, which is the tab order: Text3,
    // faming, Text2, the boxes, then the word slots, unseen.
    const stops = () => Array.from(main.querySelectorAll("input,textarea,button"));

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
    // The caption's click ticks its box here, not by the label's own
    // activation: Chromium withholds that while text is selected anywhere in
    // the page (it takes the click for the end of a drag over the caption),
    // and the press above, kept from moving the caret, leaves such a
    // selection in place (a result selected to be copied, say).
    document.addEventListener("click", (event) => {
        const target = event.target instanceof Element ? event.target : null;
        if (target?.closest("input,textarea,button")) return;
        const box = target?.closest("label")?.querySelector("input");
        if (!box) return;
        event.preventDefault();
        box.click();
    });

    const message = byId("message");
    const showFailure = (text) => {
        byId("message-text").textContent = text;
        message.showModal();
    };

    const fields = {
        boxes: Array.from({ length: 20 }, (_, k) => byId(`Check${k + 1}`)),
        product: byId("Text3"),
        result: byId("Text2"),
        slots: Array.from({ length: 61 }, (_, i) => slotTemplate.content.getElementById(`Text1(${i})`)),
    };

    // The module, started once the window has been drawn: its loader and
    // its WebAssembly wait in the page as text until then. The start runs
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
        // is still arriving: the module's texts follow this script, and
        // only a whole document has them whole.
        if (document.readyState === "loading") {
            await new Promise((resume) => document.addEventListener("DOMContentLoaded", resume, { once: true }));
        }
        placeSlots();
        await nextTask();
        // The bytes in slices of 12 KB, each in a task of its own.
        const base64 = byId("wasm").textContent.trim();
        const wasmBinary = new Uint8Array((base64.length / 4) * 3 - (base64.match(/=*$/)[0].length));
        for (let at = 0, out = 0; at < base64.length; at += 16384) {
            const text = atob(base64.slice(at, at + 16384));
            for (let i = 0; i < text.length; ++i) wasmBinary[out++] = text.charCodeAt(i);
            await nextTask();
        }
        const script = document.createElement("script");
        script.textContent = byId("module").textContent;
        document.head.appendChild(script);
        await nextTask();
        const instance = await Vantrel2Module({ wasmBinary });
        instance.vantrel2Fields = fields;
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
    const announcement = byId("announce");
    const press = () => {
        module._vantrel2_press();
        if (message.open) return;
        const told = document.createElement("p");
        told.textContent = fields.result.value || announcement.dataset.empty;
        announcement.replaceChildren(told);
    };
    byId("faming").addEventListener("click", () => {
        if (module) {
            press();
        } else {
            waiting.push(press);
            start();
        }
    });
    // The first callback runs just before the first frame is drawn, the
    // second just before the next one, once the first is on the screen; the
    // timeout, just after that: nothing of the start competes with showing
    // the window.
    requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(start, 0)));

    // Form_Load: the caret in Text3 (autofocus puts it there as the window
    // is first drawn, else it is put there just after), Text2 empty.
    fields.result.value = "";
    requestAnimationFrame(() => {
        if (document.activeElement === document.body) fields.product.focus({ preventScroll: true });
    });
})();
