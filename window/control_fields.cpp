#include "control_fields.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace vantrel2 {
namespace {

std::u16string ToText(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

QStringView View(std::u16string_view text) {
    return {text.data(), static_cast<qsizetype>(text.size())};
}

}  // namespace

ControlFields::ControlFields(const std::array<QCheckBox*, kBoxCount>& boxes, QLineEdit* product,
                             QPlainTextEdit* result,
                             const std::array<QLineEdit*, kSlotCount>& wordSlots)
    : boxes_(boxes), product_(product), result_(result), wordSlots_(wordSlots) {}

bool ControlFields::IsChecked(int box) const {
    // A greyed box (Qt::PartiallyChecked) counts as not ticked.
    return boxes_[BoxIndex(box)]->checkState() == Qt::Checked;
}

std::u16string ControlFields::GetResultText() const {
    if (resultWritten_) return heldResult_;
    return ToText(result_->toPlainText());
}

void ControlFields::SetResultText(std::u16string_view text) {
    if (inRun_) {
        heldResult_ = text;
        resultWritten_ = true;
    } else {
        result_->setPlainText(View(text).toString());
    }
}

std::u16string ControlFields::GetProductText() const { return ToText(product_->text()); }

std::u16string ControlFields::GetWordSlot(int slot) const {
    const std::size_t i = SlotIndex(slot);
    if (slotWritten_[i]) return heldSlots_[i];
    return ToText(wordSlots_[i]->text());
}

void ControlFields::SetWordSlot(int slot, std::u16string_view text) {
    const std::size_t i = SlotIndex(slot);
    if (inRun_) {
        heldSlots_[i] = text;
        slotWritten_[i] = true;
    } else {
        wordSlots_[i]->setText(View(text).toString());
    }
}

void ControlFields::BeginRun() {
    inRun_ = true;
    resultWritten_ = false;
    slotWritten_.reset();
}

void ControlFields::EndRun() {
    inRun_ = false;
    if (resultWritten_) {
        result_->setPlainText(View(heldResult_).toString());
        resultWritten_ = false;
    }
    for (std::size_t i = 0; i < wordSlots_.size(); ++i) {
        if (slotWritten_[i] && wordSlots_[i]->text() != View(heldSlots_[i])) {
            wordSlots_[i]->setText(View(heldSlots_[i]).toString());
        }
    }
    slotWritten_.reset();
}

}  // namespace vantrel2
