// The page's front end: the window `main` as one HTML page, and the composer
// compiled to WebAssembly behind it.
//
// The page itself is static HTML and CSS that make_page writes at build time
// from the same layout tables as the desktop windows (window/layout.h), so
// it is drawn before any WebAssembly has loaded; page.js adds only what
// HTML lacks (the tab cycle that never leaves the window, Enter that does
// not press the button, scaling to a narrow screen, the message box).
// A press of faming calls into this module, which runs PressInvent over
// PageFields: the same hold-and-write-once binding as the desktop windows,
// whose reads and writes go to the page's controls.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "held_fields.h"

namespace vantrel2 {

// HeldFields over the page's controls, which page.js hands to the module as
// Module.vantrel2Fields: the boxes, Text3, Text2 and the 61 slots. Texts
// cross as UTF-16 code units, so nothing is converted or lost on the way (a
// NUL or a lone surrogate included).
class PageFields final : public HeldFields {
protected:
    bool BoxTicked(std::size_t box) const override;
    std::u16string ReadProduct() const override;
    std::u16string ReadResult() const override;
    void WriteResult(std::u16string_view text) override;
    std::u16string ReadSlot(std::size_t slot) const override;
    void WriteSlot(std::size_t slot, std::u16string_view text) override;
};

// Shows the failure of a press in the page's message box.
void ShowFailure(std::u16string_view message);

}  // namespace vantrel2
