// WindowFields bound to the real controls of the window.
#pragma once

#include <array>
#include <bitset>
#include <string>

#include "composer.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace vantrel2 {

// Reads and writes go to the controls, except during a run: between
// BeginRun and EndRun the texts that the run writes into Text2 and the word
// slots are held here, read back from here, and reach the controls once, at
// EndRun. A press rewrites 1200 slot texts and 20 results, and a line edit
// lays out and shapes its text on every setText; held, a field is set once
// with the last text written, or not at all when it already shows it. No
// one can see the difference: the run never yields to the event loop, so
// nothing looks at or types into the controls before EndRun.
class ControlFields final : public WindowFields {
public:
    ControlFields(const std::array<QCheckBox*, kBoxCount>& boxes, QLineEdit* product,
                  QPlainTextEdit* result, const std::array<QLineEdit*, kSlotCount>& wordSlots);

    bool IsChecked(int box) const override;
    std::u16string GetResultText() const override;
    void SetResultText(std::u16string_view text) override;
    std::u16string GetProductText() const override;
    std::u16string GetWordSlot(int slot) const override;
    void SetWordSlot(int slot, std::u16string_view text) override;

    void BeginRun();
    // Puts the last text written into each field during the run into it.
    void EndRun();

private:
    std::array<QCheckBox*, kBoxCount> boxes_;
    QLineEdit* product_;
    QPlainTextEdit* result_;
    std::array<QLineEdit*, kSlotCount> wordSlots_;

    bool inRun_ = false;
    bool resultWritten_ = false;
    std::u16string heldResult_;
    std::bitset<kSlotCount> slotWritten_;
    std::array<std::u16string, kSlotCount> heldSlots_;
};

}  // namespace vantrel2
