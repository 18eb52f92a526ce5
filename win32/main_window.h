// The window `main` of Vantrel2 on Windows: the program's controls built with
// the Win32 API from the tables of window/layout.h, and the handlers of the
// window's three events.
//
// One C++ object per window: the window procedure keeps `this` from
// WM_NCCREATE on and hands each message to the object's HandleMessage, which
// passes it to a small handler. The frames are windows of their own class
// that paint an opaque cyan face, an etched border and their caption, so
// they hide what lies beneath them: above all the never-seen word slots
// Text1(0) to Text1(60). The controls inside a frame are its children. Tab
// follows the tab indices of the layout, not the stacking order, so the
// message loop hands each message to PreTranslateMessage first.
//
// The slots are not needed to show the window, and under Wine each costs
// about 2 ms: they are made after the first paint, from Text1(60) down, one
// at a time whenever the message loop finds nothing waiting (OnIdle),
// so that a key or a click made meanwhile is handled at once. Whatever needs
// a slot sooner makes it then: a Tab onto it, a Shift+Tab round to
// Text1(0), a run that writes into it. Made in that one order, each new slot
// goes beneath the ones before it, and the stacking and the tab chain come
// out the same however the making was split.
//
// A press of faming runs the composer on the controls through HeldFields
// (window/held_fields.h), which catches what the run throws; the failure is
// shown in a message box and the program carries on. A long result goes
// into Text2 in pieces (wrapped_text.h). Each control tells assistive
// technology what a sighted user sees of it (accessibility.h), and after
// each press the result is announced to it (announce.h). Every size
// is in twips in the tables and becomes pixels at the window's dpi in one
// place; WM_DPICHANGED places everything again and makes the fonts anew.
// The dpi, and all else that Windows after 7 adds, comes from dpi.h; the
// controls' font, sure to have Chinese, from chinese_font.h.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "composer.h"
#include "layout.h"
#include "owned.h"

namespace vantrel2::win32 {

class ControlFields;
class Frame;

// A window whose messages go to a C++ object.
class Window {
public:
    Window() = default;
    virtual ~Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND Handle() const { return hwnd_; }

protected:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) {
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    }

    HWND hwnd_ = nullptr;
};

class MainWindow final : public Window {
public:
    // Builds `main` and raises its load event, which shows it. The generator
    // is the program's own clock generator unless a test scripts the draws.
    explicit MainWindow(std::unique_ptr<Generator> generator = std::make_unique<ClockGenerator>());
    ~MainWindow() override;

    void Form_Load();
    // The click of faming: the invention run; a failure is shown to the user.
    void faming_Click();
    void Form_Unload();

    // Keys that the window handles before the control with the focus sees
    // them: Tab and Shift+Tab move the focus in tab-index order. True when
    // the message was used up.
    bool PreTranslateMessage(const MSG& message);
    // What the window does when the message loop finds no message waiting:
    // after the first paint, makes the next word slot. True while some are
    // still to be made.
    bool OnIdle();
    // Whether OnIdle has something to do now.
    bool HasIdleWork() const { return painted_ && hwnd_ != nullptr && nextSlot_ >= 0; }

    // The control of that name ("Text3", "Check7", "Text1(60)", "Frame6"...);
    // null for a name that is not one.
    HWND Find(std::wstring_view name) const;
    UINT Dpi() const { return dpi_; }

private:
    friend class ControlFields;

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnColourStatic(HDC dc);
    LRESULT OnColourEdit(HDC dc, HWND edit);
    LRESULT OnDpiChanged(UINT dpi, const RECT& suggested);
    void OnActivate(bool active);
    void OnEraseBackground(HDC dc);

    void CreateControls();
    // Makes the word slots not yet made, from the next one down to that one.
    void BuildWordSlotsDownTo(int lowest);
    // Word slot k, made first if it is not yet.
    HWND Slot(int k);
    void OrderTabChain();
    HWND AddControl(std::wstring name, const wchar_t* windowClass, std::u16string_view caption,
                    DWORD style, HWND parent, layout::Twips place, bool frameFont, int id);
    void MakeFonts();
    void LoadIcons();
    void PlaceControls();
    void MoveFocus(bool forward);
    int Pixels(int twips) const;

    struct Placed {
        std::wstring name;
        HWND hwnd;
        layout::Twips place;
        bool frameFont;
    };

    std::unique_ptr<Generator> generator_;
    std::unique_ptr<ControlFields> fields_;
    std::vector<std::unique_ptr<Frame>> frames_;
    std::vector<Placed> controls_;
    std::vector<std::pair<int, HWND>> tabOrder_;  // tab index, control
    std::vector<HWND> tabChain_;                  // in tab-index order
    std::array<HWND, kBoxCount> boxes_{};
    std::array<HWND, kSlotCount> slots_{};
    int nextSlot_ = kSlotCount - 1;  // the next to make; -1 once all are
    bool painted_ = false;
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    Font frameFont_;
    Font messageFont_;
    Brush background_;
    Icon bigIcon_;
    Icon smallIcon_;
    HWND faming_ = nullptr;
    HWND text2_ = nullptr;
    HWND text3_ = nullptr;
    HWND focusWhenInactive_ = nullptr;
};

// Gives a window of that style a client area of the size, in pixels at
// the dpi, and centres it on the work area of its monitor.
void PlaceCentred(HWND window, SIZE client, DWORD style, DWORD exStyle, UINT dpi);

// The program's message loop: runs until the window has quit, and gives the
// exit code that Form_Unload posted. Whenever no message waits, the window
// gets its OnIdle.
int RunMessageLoop(MainWindow& window);

}  // namespace vantrel2::win32
