// What the static page lacks of the desktop window: the composer behind
// faming, the tab cycle that never leaves the window, Enter and Escape that
// start nothing, the message box of a failed press, and scaling down to a
// screen narrower than the window. Every rule of the program lives in the
// module; this only draws and forwards.
"use strict";
(() => {
    const main = document.getElementById("main");
    const byId = (id) => document.getElementById(id);

    // A viewport narrower than the window scales the whole window to its
    // width, never reflowing it; a wider one leaves it at the top left.
    // The window's width from the page's style, not from a layout forced
    // before the first paint.
    const width = parseFloat(main.dataset.width);
    const fit = () => {
        const scale = window.innerWidth > 0 ? Math.min(1, window.innerWidth / width) : 1;
        main.style.transform = scale < 1 ? `scale(${scale})` : "";
    };
    fit();
    window.addEventListener("resize", fit);

    // A word slot is kept from screen readers, as on the desktop, except
    // while it has the focus: then it is told, as 词槽 i, so that the focus
    // is never on nothing.
    const reveal = (element) => {
        if (element.classList.contains("slot")) element.removeAttribute("aria-hidden");
    };
    main.addEventListener("focusin", (event) => reveal(event.target));
    main.addEventListener("focusout", (event) => {
        if (event.target.classList.contains("slot")) event.target.setAttribute("aria-hidden", "true");
    });

    // Tab and Shift+Tab go round the controls in the order of their tab
    // index (the word slots included, unseen), and never leave the window.
    const stops = Array.from(main.querySelectorAll("[tabindex]"))
        .filter((element) => element.tabIndex > 0)
        .sort((a, b) => a.tabIndex - b.tabIndex);
    main.addEventListener("keydown", (event) => {
        if (event.key === "Tab" && !event.altKey && !event.ctrlKey && !event.metaKey) {
            const at = stops.indexOf(document.activeElement);
            const step = event.shiftKey ? -1 : 1;
            const next = at < 0 ? 0 : (at + step + stops.length) % stops.length;
            event.preventDefault();
            reveal(stops[next]);
            stops[next].focus({ preventScroll: true });
        } else if (event.key === "Enter" && event.target.id === "faming") {
            // faming is not the default button: Enter does not press it.
            event.preventDefault();
        }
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
        slots: Array.from({ length: 61 }, (_, i) => byId(`Text1(${i})`)),
    };

    // The module, started once the window has been drawn: its script waits
    // in the page as text until then. A press that comes before it is ready
    // starts it at once and runs as soon as it is.
    let module = null;
    let started = false;
    const waiting = [];
    const start = () => {
        if (started) return;
        started = true;
        const script = document.createElement("script");
        script.textContent = byId("module").textContent;
        document.head.appendChild(script);
        Vantrel2Module().then((instance) => {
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
        });
    };
    byId("faming").addEventListener("click", () => {
        if (module) {
            module._vantrel2_press();
        } else {
            waiting.push(() => module._vantrel2_press());
            start();
        }
    });
    // The callback runs just before the first frame is drawn; the timeout,
    // just after.
    requestAnimationFrame(() => setTimeout(start, 0));

    // Form_Load: the caret in Text3 (autofocus puts it there as the window
    // is first drawn, else it is put there just after), Text2 empty.
    fields.result.value = "";
    requestAnimationFrame(() => {
        if (document.activeElement === document.body) fields.product.focus({ preventScroll: true });
    });
})();
