#include "composer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#ifdef __EMSCRIPTEN__
#include <time.h>
#else
#include <chrono>
#endif

namespace vantrel2 {
namespace {

constexpr bool TableHoldsItsInvariants() {
    for (const Category& row : kCategories) {
        // The draw covers exactly the list's real words...
        if (row.DrawCount != static_cast<int>(row.list->words.size())) return false;
        // ...and every filler text has two digits.
        if (row.list->firstFillerSlot < 9 || row.list->firstFillerSlot > kListSlotCount)
            return false;
    }
    return true;
}
static_assert(TableHoldsItsInvariants());

// splitmix64's finaliser: a bijection of 64-bit values that mixes every bit.
constexpr std::uint64_t Mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// A NaN whose quiet bit (the significand's top bit) is clear.
bool IsSignallingNaN(float u) {
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof u);
    std::memcpy(&bits, &u, sizeof bits);
    return std::isnan(u) && (bits & 0x00400000u) == 0;
}

std::uint64_t ClockReading() {
#ifdef __EMSCRIPTEN__
    // The same reading as steady_clock's there, taken directly: the C++
    // library's steady_clock::now can throw system_error, which would bring
    // its error texts and printf into the page's module. The monotonic
    // clock is the engine's performance.now, which every engine that runs
    // the module has; were it missing, the state would still move by the
    // fold of each reseed.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u +
           static_cast<std::uint64_t>(now.tv_nsec);
#else
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

// x = u * N in double precision (exact: u has 24 significant bits), and the
// fault test of that multiplication: an invalid operation or an overflow,
// told from the operands and the product themselves. WebAssembly keeps no
// floating-point status flags, so the test reads none, and behaves alike in
// every build. A multiplication by a whole number cannot divide by zero.
double ScaleChecked(float u, int drawCount) {
    const double x = static_cast<double>(u) * drawCount;
    // Invalid: a signalling NaN as operand, or a NaN out of operands that
    // were none (infinity times zero).
    const bool invalid = IsSignallingNaN(u) || (std::isnan(x) && !std::isnan(u));
    // Overflow: finite operands with a product that is not.
    const bool overflow = std::isfinite(u) && std::isinf(x);
    if (invalid || overflow) {
        throw RunTimeError("运行时错误：随机数运算出现浮点异常（无效运算、除以零或溢出）。");
    }
    return x;
}

// The drawn index as the 16-bit integer that addresses the slot.
std::int16_t DrawnIndex(double x) {
    const double k = std::floor(x);
    // Written so that a NaN fails it too.
    if (!(k >= INT16_MIN && k <= INT16_MAX)) {
        throw RunTimeError("运行时错误：随机抽取的序号超出整数范围。");
    }
    return static_cast<std::int16_t>(k);
}

void ComposeCategories(WindowFields& fields, Generator& generator, int first, int last) {
    for (int order = first; order <= last; ++order) {
        ComposeCategory(fields, generator, order);
    }
}

}  // namespace

ClockGenerator::ClockGenerator() : state_(Mix(ClockReading())) {}

void ClockGenerator::ReseedFromClock() {
    // Fold, never replace: the state already there keeps two reseeds with
    // the same clock reading apart.
    state_ = Mix(state_ ^ Mix(ClockReading()));
}

float ClockGenerator::NextUniform() {
    state_ += 0x9E3779B97F4A7C15u;
    return ToUniform(Mix(state_));
}

float ClockGenerator::ToUniform(std::uint64_t raw) {
    // 24 bits fit a float's significand, so nothing rounds up to 1.
    return static_cast<float>(raw >> 40) * 0x1p-24f;
}

void LoadWordList(WindowFields& fields, const WordList& list) {
    for (int slot = 0; slot < kListSlotCount; ++slot) {
        fields.SetWordSlot(slot, SlotText(list, slot));
    }
}

void ComposeCategory(WindowFields& fields, Generator& generator, int order) {
    if (!fields.IsChecked(order)) {
        return;
    }
    const Category& row = CategoryOf(order);
    LoadWordList(fields, *row.list);
    generator.ReseedFromClock();
    const float u = generator.NextUniform();
    const std::int16_t k = DrawnIndex(ScaleChecked(u, row.DrawCount));

    std::u16string result = fields.GetResultText();
    // The lead template stands alone because the result is still empty.
    const Template& t = result.empty() ? row.LeadTemplate : row.FollowTemplate;
    result += t.before;
    result += fields.GetWordSlot(k);
    result += t.after;
    fields.SetResultText(result);
}

void faming_Click(WindowFields& fields, Generator& generator) {
    fields.SetResultText(u"");
    ComposeCategories(fields, generator, 1, 8);
    ComposeStage2(fields, generator);

    const std::u16string phrase = fields.GetResultText();
    if (phrase.empty()) {
        return;
    }
    const std::u16string product = fields.GetProductText();
    if (product.empty()) {
        fields.SetResultText(u"");
        return;
    }
    fields.SetResultText(phrase + u"的" + product);
}

void ComposeStage2(WindowFields& fields, Generator& generator) {
    ComposeCategories(fields, generator, 9, 13);
    ComposeStage3(fields, generator);
}

void ComposeStage3(WindowFields& fields, Generator& generator) {
    ComposeCategories(fields, generator, 14, 20);
}

namespace {

// The message of a field that does not exist, with its number in decimal.
// Put together in place: std::string and std::to_string would bring a good
// part of the C++ library's string code into the page's module for it.
[[noreturn]] void ThrowNoSuchField(std::string_view before, int number, std::string_view after) {
    std::array<char, 96> text{};
    char* const end = text.data() + text.size() - 1;
    char* out = std::copy(before.begin(), before.end(), text.data());
    out = std::to_chars(out, end, number).ptr;
    std::copy(after.begin(), after.end(), out);
    throw RunTimeError(text.data());
}

}  // namespace

void NoSuchBox(int box) { ThrowNoSuchField("运行时错误：复选框 Check", box, " 不存在。"); }

void NoSuchSlot(int slot) { ThrowNoSuchField("运行时错误：词槽 Text1(", slot, ") 不存在。"); }

bool MemoryFields::IsChecked(int box) const { return boxes_[BoxIndex(box)] == Box::Ticked; }

void MemoryFields::SetBox(int box, Box state) { boxes_[BoxIndex(box)] = state; }

std::u16string MemoryFields::GetResultText() const { return result_; }
void MemoryFields::SetResultText(std::u16string_view text) { result_ = text; }
std::u16string MemoryFields::GetProductText() const { return product_; }
std::u16string MemoryFields::GetWordSlot(int slot) const { return slots_[SlotIndex(slot)]; }
void MemoryFields::SetWordSlot(int slot, std::u16string_view text) {
    slots_[SlotIndex(slot)] = text;
}

}  // namespace vantrel2
