// WindowFields over a front end's controls, shared by every front end.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "composer.h"

namespace vantrel2 {

// Reads and writes go to the controls, except during a run: between
// BeginRun and EndRun the texts that the run writes into Text2 and the word
// slots are held here, read back from here, and reach the controls once, at
// EndRun. A press rewrites 1200 slot texts and 20 results, and a toolkit's
// text field lays out its text on every write; held, a field is set once
// with the last text written, or not at all when it already shows it. No
// one can see the difference: the run never yields to the event loop, so
// nothing looks at or types into the controls before EndRun.
//
// A front end says how to read and write its controls; the indices given
// to it are already checked (box 0..19, slot 0..60).
class HeldFields : public WindowFields {
public:
    bool IsChecked(int box) const final;
    std::u16string GetResultText() const final;
    void SetResultText(std::u16string_view text) final;
    std::u16string GetProductText() const final;
    std::u16string GetWordSlot(int slot) const final;
    void SetWordSlot(int slot, std::u16string_view text) final;

    void BeginRun();
    // Puts the last text written into each field during the run into it.
    void EndRun();

protected:
    // Ticked, and only ticked: a greyed box is not.
    virtual bool BoxTicked(std::size_t box) const = 0;
    virtual std::u16string ReadProduct() const = 0;
    virtual std::u16string ReadResult() const = 0;
    virtual void WriteResult(std::u16string_view text) = 0;
    virtual std::u16string ReadSlot(std::size_t slot) const = 0;
    virtual void WriteSlot(std::size_t slot, std::u16string_view text) = 0;

private:
    bool inRun_ = false;
    bool resultWritten_ = false;
    std::u16string heldResult_;
    std::bitset<kSlotCount> slotWritten_;
    std::array<std::u16string, kSlotCount> heldSlots_;
};

// A press of faming on a window's fields: the invention run, held as above,
// and the one boundary that catches what it throws. Gives back the message
// for the user when the run failed; the fields stay as the run had written
// them up to the failure.
std::optional<std::u16string> PressInvent(HeldFields& fields, Generator& generator);

}  // namespace vantrel2
