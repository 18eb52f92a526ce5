// The invention composer: the one operation of Vantrel2.
//
// A press of the invent button walks the twenty categories in order. For
// each ticked box it loads that category's word list into the word slots,
// reseeds the generator from the clock, draws one slot below the category's
// draw count and chains the word read back from that slot onto the result
// text through the category's lead or follow template. At the end the
// phrase is joined to the product text with "的".
//
// The composer keeps no state of its own. Everything it reads and writes is
// a field of the window, reached only through WindowFields, so the same code
// runs over the real controls (window/) and over MemoryFields in tests and
// benchmarks. Nothing here catches anything: a failing field access or a
// floating-point fault raises RunTimeError, which stops the run where it is
// and is caught at the window's event boundary.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "categories.h"
#include "word_lists.h"

namespace vantrel2 {

// The run-time error of the composer; its message is shown to the user.
class RunTimeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The composer's view of the window. Box numbers run 1..20, slot numbers
// 0..60; any other number is a field that does not exist, and an
// implementation raises RunTimeError for it.
class WindowFields {
public:
    virtual ~WindowFields() = default;

    virtual bool IsChecked(int box) const = 0;
    virtual std::u16string GetResultText() const = 0;
    virtual void SetResultText(std::u16string_view text) = 0;
    virtual std::u16string GetProductText() const = 0;
    virtual std::u16string GetWordSlot(int slot) const = 0;
    virtual void SetWordSlot(int slot, std::u16string_view text) = 0;
};

// The platform's pseudo-random generator.
class Generator {
public:
    virtual ~Generator() = default;

    virtual void ReseedFromClock() = 0;
    // 0 <= u < 1.
    virtual float NextUniform() = 0;
};

// The program's own generator. A reseed folds the clock reading into the
// state that is already there, so two reseeds within one clock tick still
// give independent draws.
class ClockGenerator final : public Generator {
public:
    ClockGenerator();

    void ReseedFromClock() override;
    float NextUniform() override;

    // The top 24 bits of a raw output, scaled exactly into [0, 1).
    static float ToUniform(std::uint64_t raw);

private:
    std::uint64_t state_;
};

inline constexpr int kBoxCount = 20;
inline constexpr int kSlotCount = 61;

[[noreturn]] void NoSuchBox(int box);
[[noreturn]] void NoSuchSlot(int slot);

// The array index of box 1..20 and of slot 0..60, for an implementation of
// WindowFields; RunTimeError for a field that does not exist.
inline std::size_t BoxIndex(int box) {
    if (box < 1 || box > kBoxCount) NoSuchBox(box);
    return static_cast<std::size_t>(box - 1);
}

inline std::size_t SlotIndex(int slot) {
    if (slot < 0 || slot >= kSlotCount) NoSuchSlot(slot);
    return static_cast<std::size_t>(slot);
}

// Writes the list's 60 slot texts into word slots 0..59, in ascending order.
void LoadWordList(WindowFields& fields, const WordList& list);

// One category step: nothing unless box `order` is ticked; otherwise load,
// reseed, draw and chain the drawn word onto the result text.
void ComposeCategory(WindowFields& fields, Generator& generator, int order);

// The three chained procedures of a press of the invent button. faming_Click
// empties the result, does categories 1..8, calls ComposeStage2 (9..13),
// which calls ComposeStage3 (14..20), and then joins the phrase to the
// product text.
void faming_Click(WindowFields& fields, Generator& generator);
void ComposeStage2(WindowFields& fields, Generator& generator);
void ComposeStage3(WindowFields& fields, Generator& generator);

// The window's fields in memory, for tests and benchmarks.
class MemoryFields final : public WindowFields {
public:
    // A box is ticked only in state Ticked; Greyed is the third state some
    // toolkits offer.
    enum class Box { Unticked, Ticked, Greyed };

    bool IsChecked(int box) const override;
    std::u16string GetResultText() const override;
    void SetResultText(std::u16string_view text) override;
    std::u16string GetProductText() const override;
    std::u16string GetWordSlot(int slot) const override;
    void SetWordSlot(int slot, std::u16string_view text) override;

    void SetBox(int box, Box state);
    void SetProductText(std::u16string_view text) { product_ = text; }

private:
    std::array<Box, kBoxCount> boxes_{};
    std::u16string product_;
    std::u16string result_;
    std::array<std::u16string, kSlotCount> slots_;
};

}  // namespace vantrel2
