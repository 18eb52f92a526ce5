// The floor that the timing program holds vantrel2's window to: a window
// with the same visible controls, written by hand with plain Win32 controls
// and no logic at all (no word slots, no tab chain, no press, nothing for
// screen readers).
#pragma once

#include <windows.h>

#include "owned.h"

namespace vantrel2::bench {

class FloorWindow {
public:
    // Made, shown and focused in its product field, as vantrel2's window is.
    FloorWindow();
    ~FloorWindow();
    FloorWindow(const FloorWindow&) = delete;
    FloorWindow& operator=(const FloorWindow&) = delete;

    HWND Handle() const { return hwnd_; }
    HWND ProductField() const { return product_; }

private:
    HWND hwnd_ = nullptr;
    HWND product_ = nullptr;
    win32::Font frameFont_;
    win32::Font font_;
};

}  // namespace vantrel2::bench
