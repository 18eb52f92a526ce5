// WindowFields bound to the real controls of the window.
#pragma once

#include <array>

#include "composer.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace vantrel2 {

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

private:
    std::array<QCheckBox*, kBoxCount> boxes_;
    QLineEdit* product_;
    QPlainTextEdit* result_;
    std::array<QLineEdit*, kSlotCount> wordSlots_;
};

}  // namespace vantrel2
