#include "held_fields.h"

#include <exception>

namespace vantrel2 {

bool HeldFields::IsChecked(int box) const { return BoxTicked(BoxIndex(box)); }

std::u16string HeldFields::GetResultText() const {
    if (resultWritten_) return heldResult_;
    return ReadResult();
}

void HeldFields::SetResultText(std::u16string_view text) {
    if (inRun_) {
        heldResult_ = text;
        resultWritten_ = true;
    } else {
        WriteResult(text);
    }
}

std::u16string HeldFields::GetProductText() const { return ReadProduct(); }

std::u16string HeldFields::GetWordSlot(int slot) const {
    const std::size_t i = SlotIndex(slot);
    if (slotWritten_[i]) return heldSlots_[i];
    return ReadSlot(i);
}

void HeldFields::SetWordSlot(int slot, std::u16string_view text) {
    const std::size_t i = SlotIndex(slot);
    if (inRun_) {
        heldSlots_[i] = text;
        slotWritten_[i] = true;
    } else {
        WriteSlot(i, text);
    }
}

void HeldFields::BeginRun() {
    inRun_ = true;
    resultWritten_ = false;
    slotWritten_.reset();
}

void HeldFields::EndRun() {
    inRun_ = false;
    if (resultWritten_) {
        WriteResult(heldResult_);
        resultWritten_ = false;
    }
    for (std::size_t i = 0; i < heldSlots_.size(); ++i) {
        if (slotWritten_[i] && ReadSlot(i) != heldSlots_[i]) WriteSlot(i, heldSlots_[i]);
    }
    slotWritten_.reset();
}

namespace {

std::u16string FromLocal(const char* what) {
    // The standard library's messages are ASCII; anything else is dropped
    // rather than guessed at.
    std::u16string text;
    for (const char* c = what; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte < 0x80) text.push_back(static_cast<char16_t>(byte));
    }
    return text;
}

std::u16string FromUtf8(std::string_view utf8) {
    std::u16string text;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + static_cast<std::size_t>(k) < utf8.size(); ++k) {
            code = (code << 6) |
                   (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
        }
        i += static_cast<std::size_t>(length);
        if (code >= 0x10000) {
            code -= 0x10000;
            text.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(code));
        }
    }
    return text;
}

}  // namespace

std::optional<std::u16string> PressInvent(HeldFields& fields, Generator& generator) {
    std::optional<std::u16string> failure;
    fields.BeginRun();
    try {
        faming_Click(fields, generator);
    } catch (const RunTimeError& error) {
        failure = FromUtf8(error.what());
    } catch (const std::exception& error) {
        failure = u"运行时错误：" + FromLocal(error.what());
    } catch (...) {
        failure = u"运行时错误：未知错误。";
    }
    fields.EndRun();
    if (failure) failure = u"发明没有完成。\n" + *failure;
    return failure;
}

}  // namespace vantrel2
