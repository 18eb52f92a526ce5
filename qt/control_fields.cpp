#include "control_fields.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "text_conversion.h"

namespace vantrel2 {
ControlFields::ControlFields(const std::array<QCheckBox*, kBoxCount>& boxes, QLineEdit* product,
                             QPlainTextEdit* result,
                             const std::array<QLineEdit*, kSlotCount>& wordSlots)
    : boxes_(boxes), product_(product), result_(result), wordSlots_(wordSlots) {}

bool ControlFields::BoxTicked(std::size_t box) const {
    // A greyed box (Qt::PartiallyChecked) counts as not ticked.
    return boxes_[box]->checkState() == Qt::Checked;
}

std::u16string ControlFields::ReadProduct() const { return ToText(product_->text()); }

std::u16string ControlFields::ReadResult() const { return ToText(result_->toPlainText()); }

void ControlFields::WriteResult(std::u16string_view text) {
    result_->setPlainText(ToQString(text));
}

std::u16string ControlFields::ReadSlot(std::size_t slot) const {
    return ToText(wordSlots_[slot]->text());
}

void ControlFields::WriteSlot(std::size_t slot, std::u16string_view text) {
    wordSlots_[slot]->setText(ToQString(text));
}

}  // namespace vantrel2
