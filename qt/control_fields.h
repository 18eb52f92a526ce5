// WindowFields bound to the Qt window's controls; the holding during a run
// is HeldFields'.
#pragma once

#include <array>

#include "held_fields.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace vantrel2 {

class ControlFields final : public HeldFields {
public:
    ControlFields(const std::array<QCheckBox*, kBoxCount>& boxes, QLineEdit* product,
                  QPlainTextEdit* result, const std::array<QLineEdit*, kSlotCount>& wordSlots);

protected:
    bool BoxTicked(std::size_t box) const override;
    std::u16string ReadProduct() const override;
    std::u16string ReadResult() const override;
    void WriteResult(std::u16string_view text) override;
    std::u16string ReadSlot(std::size_t slot) const override;
    void WriteSlot(std::size_t slot, std::u16string_view text) override;

private:
    std::array<QCheckBox*, kBoxCount> boxes_;
    QLineEdit* product_;
    QPlainTextEdit* result_;
    std::array<QLineEdit*, kSlotCount> wordSlots_;
};

}  // namespace vantrel2
