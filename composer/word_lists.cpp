#include "word_lists.h"

#include <array>

namespace vantrel2 {
namespace {

// Two-digit decimal texts of 0..60. The filler text of slot i is the number
// i + 1, and no list starts its fillers below slot 10, so two digits suffice.
constexpr auto kTwoDigits = [] {
    std::array<std::array<char16_t, 2>, kListSlotCount + 1> digits{};
    for (int n = 0; n <= kListSlotCount; ++n) {
        digits[n] = {char16_t(u'0' + n / 10), char16_t(u'0' + n % 10)};
    }
    return digits;
}();

}  // namespace

std::u16string_view SlotText(const WordList& list, int slot) {
    if (slot < static_cast<int>(list.words.size())) {
        return list.words[slot];
    }
    if (slot < list.firstFillerSlot) {
        return {};
    }
    return {kTwoDigits[slot + 1].data(), 2};
}

}  // namespace vantrel2
