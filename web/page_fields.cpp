#include "page_fields.h"

#include <emscripten.h>

namespace {

// A field of the page: kProduct, kResult, or a slot 0..60.
constexpr int kProduct = -1;
constexpr int kResult = -2;

// clang-format off
EM_JS(int, vantrel2_box_ticked, (int box), {
    return Module.vantrel2Fields.boxes[box].checked ? 1 : 0;
});

// The field's text is kept until vantrel2_copy_text takes it: the length
// first, so that C++ makes room for it.
EM_JS(int, vantrel2_read_text, (int field), {
    const fields = Module.vantrel2Fields;
    const element = field == -1 ? fields.product : field == -2 ? fields.result : fields.slots[field];
    Module.vantrel2Text = element.value;
    return Module.vantrel2Text.length;
});

EM_JS(void, vantrel2_copy_text, (char16_t* out), {
    const text = Module.vantrel2Text;
    const base = out >> 1;
    for (let i = 0; i < text.length; ++i) HEAPU16[base + i] = text.charCodeAt(i);
    Module.vantrel2Text = "";
});

// In pieces: one call of fromCharCode per 8192 code units stays far below
// the engines' limits on the number of arguments.
EM_JS(void, vantrel2_write_text, (int field, const char16_t* text, int length), {
    const fields = Module.vantrel2Fields;
    const element = field == -1 ? fields.product : field == -2 ? fields.result : fields.slots[field];
    const base = text >> 1;
    let value = "";
    for (let i = 0; i < length; i += 8192) {
        value += String.fromCharCode.apply(null, HEAPU16.subarray(base + i, base + Math.min(length, i + 8192)));
    }
    element.value = value;
});

EM_JS(void, vantrel2_show_failure, (const char16_t* text, int length), {
    Module.vantrel2ShowFailure(String.fromCharCode.apply(null, HEAPU16.subarray(text >> 1, (text >> 1) + length)));
});
// clang-format on

std::u16string Read(int field) {
    std::u16string text(static_cast<std::size_t>(vantrel2_read_text(field)), u'\0');
    vantrel2_copy_text(text.data());
    return text;
}

void Write(int field, std::u16string_view text) {
    vantrel2_write_text(field, text.data(), static_cast<int>(text.size()));
}

}  // namespace

namespace vantrel2 {

bool PageFields::BoxTicked(std::size_t box) const {
    return vantrel2_box_ticked(static_cast<int>(box)) != 0;
}
std::u16string PageFields::ReadProduct() const { return Read(kProduct); }
std::u16string PageFields::ReadResult() const { return Read(kResult); }
void PageFields::WriteResult(std::u16string_view text) { Write(kResult, text); }
std::u16string PageFields::ReadSlot(std::size_t slot) const { return Read(static_cast<int>(slot)); }
void PageFields::WriteSlot(std::size_t slot, std::u16string_view text) {
    Write(static_cast<int>(slot), text);
}

void ShowFailure(std::u16string_view message) {
    vantrel2_show_failure(message.data(), static_cast<int>(message.size()));
}

}  // namespace vantrel2
