// The floor that the start-up benchmarks hold vantrel2's Qt window to: a
// window with the same visible controls, written by hand with plain Qt
// widgets and no logic at all (no word slots, no tab chain, no press,
// nothing for screen readers, no translations).
#pragma once

#include <QWidget>

class QLineEdit;

namespace vantrel2::bench {

class FloorWindow final : public QWidget {
public:
    // Made, shown and focused in its product field, as vantrel2's window is.
    FloorWindow();

    QLineEdit* ProductField() const { return product_; }

private:
    QLineEdit* product_ = nullptr;
};

}  // namespace vantrel2::bench
