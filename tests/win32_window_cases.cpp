// The table of window cases (window_cases.txt), every row through the Win32
// window's own input path: the start state set on the controls and checked,
// then keys through the message loop's path, clicks through the system's
// input (SendInput), pastes through the clipboard and Ctrl+V, each row in a
// window of its own, at whatever dpi the screen has. The rows listed in
// expectations/win32.txt are skipped with their reasons.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "main_window.h"
#include "scripted_generator.h"
#include "win32_test_support.h"
#include "window_cases.h"

namespace vantrel2::window_cases {
// Turns each row of the table into a GoogleTest case that builds a window, plays the row's steps
// and compares what the controls then hold. `SetStart` comes first, then `Act` carries out actions
// and `Check` reads the results, while `Draws` steps script the generator ahead of the presses
// that use it. `Pump` stands in for the message loop and must run before a result is read. Message
// boxes run a modal loop of their own, so a thread timer finds and answers them, handing their
// contents over through `gMessages`.
extern const std::string_view kExpectationsText;
}

namespace {

namespace cases = vantrel2::window_cases;
using vantrel2::testing_support::ScriptedGenerator;
using vantrel2::win32::MainWindow;
using vantrel2::win32_testing::ClassOf;
using vantrel2::win32_testing::KeyStroke;
using vantrel2::win32_testing::PutOnClipboard;
using vantrel2::win32_testing::TextOf;
using vantrel2::win32_testing::Utf8;
using vantrel2::win32_testing::Wide;

// A control's pixels as it shows them now, row by row.
std::vector<std::uint32_t> PixelsOf(HWND hwnd, SIZE& size) {
    // RDW_UPDATENOW paints before the call returns, so the copy below can't pick up a state from
    // before the last change.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT client;
    GetClientRect(hwnd, &client);
    size = {client.right, client.bottom};
    HDC window = GetDC(hwnd);
    HDC memory = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateCompatibleBitmap(window, size.cx, size.cy);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, size.cx, size.cy, window, 0, 0, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context, so it is taken out
    // before the read.
    SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size.cx;
    // A negative height asks for the top row first, so pixel (x, y) lies at y * width + x, as
    // `Difference` reads it.
    info.bmiHeader.biHeight = -size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // At 32 bits a pixel the rows need no padding, so one element per pixel is exactly the room
    // that GetDIBits fills.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.cx) * size.cy);
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(size.cy), pixels.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(hwnd, window);
    return pixels;
}

// Where two pictures of a control differ, as a rectangle in its client area.
RECT Difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                SIZE size) {
    // Starts inside out, so the first differing pixel sets all four edges. In a 40 x 20 control, a
    // single difference at (5, 3) gives {5, 3, 6, 4}, right and bottom being exclusive. With no
    // difference {40, 20, 0, 0} remains, which callers recognise by left not being less than
    // right.
    RECT r{size.cx, size.cy, 0, 0};
    for (LONG y = 0; y < size.cy; ++y) {
        for (LONG x = 0; x < size.cx; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * size.cx + x;
            if (a[i] != b[i]) {
                r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1),
                     std::max(r.bottom, y + 1)};
            }
        }
    }
    return r;
}

// The table's key names, looked up by `Act`. Enter and KeypadEnter share VK_RETURN and differ only
// in the last value, so that flag must be kept right for each entry.
const std::map<std::string, KeyStroke> kKeys = {
    {"Tab", {VK_TAB, 0, false}},
    {"Shift+Tab", {VK_TAB, VK_SHIFT, false}},
    {"Space", {VK_SPACE, 0, false}},
    {"Enter", {VK_RETURN, 0, false}},
    {"KeypadEnter", {VK_RETURN, 0, true}},
    {"Escape", {VK_ESCAPE, 0, false}},
    {"End", {VK_END, 0, true}},
    {"Shift+Home", {VK_HOME, VK_SHIFT, true}},
    {"Alt+F4", {VK_F4, VK_MENU, false}},
};

// What a message box showed, and its answer: a click on its button.
struct Seen {
    // The texts of the box's static controls run together in enumeration order; expectations
    // therefore look for parts of it, not for the whole.
    std::wstring text;
    std::vector<std::wstring> buttons;
};
// A timer callback gets no pointer to the fixture, so this leads it to the running row's
// `messages_`. While it is null, `LookForMessage` does nothing.
std::vector<Seen>* gMessages = nullptr;

// Window class names don't distinguish case, hence the comparison that ignores it. Returning TRUE
// keeps the enumeration going through the remaining children.
BOOL CALLBACK CollectMessage(HWND child, LPARAM data) {
    auto& seen = *reinterpret_cast<Seen*>(data);
    const std::wstring kind = ClassOf(child);
    if (CompareStringOrdinal(kind.c_str(), -1, L"Static", -1, TRUE) == CSTR_EQUAL) {
        seen.text += TextOf(child);
    } else if (CompareStringOrdinal(kind.c_str(), -1, L"Button", -1, TRUE) == CSTR_EQUAL) {
        seen.buttons.push_back(TextOf(child));
    }
    return TRUE;
}

// Windows other than a visible dialog (class #32770) are passed over with TRUE. The first dialog
// found ends the enumeration with FALSE, so one tick answers one box at most.
BOOL CALLBACK AnswerMessage(HWND hwnd, LPARAM) {
    if (ClassOf(hwnd) != L"#32770" || !IsWindowVisible(hwnd)) return TRUE;
    Seen seen;
    EnumChildWindows(hwnd, &CollectMessage, reinterpret_cast<LPARAM>(&seen));
    // Recorded before the click, since a dismissed box has no children left to read.
    gMessages->push_back(seen);
    SendMessageW(GetDlgItem(hwnd, IDOK), BM_CLICK, 0, 0);
    return FALSE;
}

// Showing a message box blocks the `Pump` that led to it, but the box's modal loop still
// dispatches this thread's timers. That is how the box gets answered and the blocked action
// returns.
void CALLBACK LookForMessage(HWND, UINT, UINT_PTR, DWORD) {
    if (gMessages != nullptr) EnumThreadWindows(GetCurrentThreadId(), &AnswerMessage, 0);
}

// GoogleTest accepts only letters, digits and underscores here and wants the names unique. The
// index keeps two rows apart whose names become alike: row 3, "tab, back", becomes Row3_tab__back.
std::string RowName(const testing::TestParamInfo<std::size_t>& info) {
    std::string name = "Row" + std::to_string(info.param) + "_";
    for (char c : cases::TheTable().cases[info.param].name) {
        name +=
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
    }
    return name;
}

class WindowCases : public testing::TestWithParam<std::size_t> {
protected:
    // The order matters: `gMessages` is cleared first so that no late tick records into this
    // fixture, and the last `Pump` runs with `window_` already null, draining leftovers such as a
    // quit message before the next row's window is made.
    void TearDown() override {
        gMessages = nullptr;
        if (timer_ != 0) KillTimer(nullptr, timer_);
        window_.reset();
        Pump();
    }

    // A missing control is a non-fatal failure and null is still returned, so the caller goes on
    // and the row stops at its next failure check.
    HWND Find(const std::string& name) const {
        if (name == "main") return main_;
        HWND hwnd = window_->Find(Wide(name));
        if (hwnd == nullptr) ADD_FAILURE() << "no control " << name;
        return hwnd;
    }
    std::string FocusName() const {
        HWND focus = GetFocus();
        for (const std::string& name : cases::TheTable().chain) {
            if (window_->Find(Wide(name)) == focus) return name;
        }
        return focus == main_ ? "main" : "nothing";
    }
    // Gives the names in number order, separated by spaces, or "none": the same form as `Names`,
    // so the two strings can be compared directly.
    std::string BoxesIn(LRESULT state) const {
        std::string names;
        for (int k = 1; k <= 20; ++k) {
            const std::string name = "Check" + std::to_string(k);
            if (SendMessageW(Find(name), BM_GETCHECK, 0, 0) == state) {
                names += (names.empty() ? "" : " ") + name;
            }
        }
        return names.empty() ? "none" : names;
    }
    static std::string Names(const cases::Item& item) {
        std::vector<std::string> names = item.texts();
        // Sorts by the number after "Check", so Check2 comes before Check10, which plain text
        // order would reverse. A lone "none" passes through unharmed, because a single element is
        // never compared and so never parsed.
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return std::stoi(a.substr(5)) < std::stoi(b.substr(5));
        });
        std::string out;
        for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
        return out.empty() ? "none" : out;
    }
    // A control's rectangle in its container's client area.
    RECT PlaceIn(HWND hwnd, HWND container) const {
        RECT r;
        GetWindowRect(hwnd, &r);
        // A RECT is laid out as two POINTs, so both corners are converted from screen coordinates
        // in one call.
        MapWindowPoints(nullptr, container, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    // Positions are relative to each control's parent, so moving the main window on the screen
    // doesn't count as a control moving.
    std::map<std::string, RECT> Places() const {
        std::map<std::string, RECT> out;
        for (const char* name : {"Frame3", "Text3", "faming", "Frame1", "Text2", "Frame6"}) {
            out[name] = PlaceIn(Find(name), GetParent(Find(name)));
        }
        for (const std::string& name : cases::TheTable().chain) {
            out[name] = PlaceIn(Find(name), GetParent(Find(name)));
        }
        return out;
    }

    // Runs what is queued as the program's message loop does, with the
    // window's idle work (the word slots it makes after the first paint)
    // whenever nothing waits, until nothing is left of either; a quit
    // message is kept for the row's `closed`.
    void Pump() {
        MSG message;
        for (;;) {
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == WM_QUIT) {
                    // PeekMessage takes the quit message off the queue like any other; noting it
                    // and carrying on lets the messages behind it be handled too.
                    quit_ = true;
                    continue;
                }
                // Both checks are needed: `window_` is null during the final drain in `TearDown`,
                // and the handle is null once the main window has been closed.
                if (window_ != nullptr && window_->Handle() != nullptr &&
                    window_->PreTranslateMessage(message)) {
                    continue;
                }
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            const bool more = window_ != nullptr && window_->OnIdle();
            // Idle work may itself queue messages, so the queue is looked at once more before
            // returning.
            if (!more && !PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) return;
        }
    }

    void Key(const KeyStroke& stroke) {
        vantrel2::win32_testing::Key(stroke, [this] { Pump(); });
    }
    void Click(POINT p) {
        vantrel2::win32_testing::Click(main_, p, [this] { Pump(); });
    }
    // Gives the point in main's client coordinates, which `Click` expects, whatever window the
    // rectangle was measured in.
    POINT CentreIn(HWND hwnd, const RECT& r) const {
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        MapWindowPoints(hwnd, main_, &p, 1);
        return p;
    }

    // A box's tick mark and its caption's text, found in its pixels: what
    // changes with the tick, and what goes when the caption is blanked.
    std::pair<RECT, RECT> BoxParts(HWND box) {
        // A repaint of the box by something else while the pictures are
        // taken (Wine 10 draws a new window's boxes once more as it first
        // becomes active) would count as a part: they are taken again until
        // the box looks afterwards as it did before.
        const ULONGLONG deadline = GetTickCount64() + 10000;
        // A box that never settles ends the loop at the deadline with the last pictures taken;
        // callers may then get an empty rectangle.
        for (;;) {
            SIZE size;
            const LRESULT state = SendMessageW(box, BM_GETCHECK, 0, 0);
            const auto before = PixelsOf(box, size);
            // BM_SETCHECK sends the parent no click notification, so flipping the box and putting
            // it back runs none of the program's click handling.
            SendMessageW(box, BM_SETCHECK, state == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
            const auto ticked = PixelsOf(box, size);
            SendMessageW(box, BM_SETCHECK, static_cast<WPARAM>(state), 0);
            const std::wstring caption = TextOf(box);
            // Blanks, not nothing: a box with no caption at all may draw
            // its square elsewhere (Wine does at 192 dpi).
            SetWindowTextW(box, std::wstring(caption.size(), L'\x3000').c_str());
            const auto bare = PixelsOf(box, size);
            SetWindowTextW(box, caption.c_str());
            const RECT tick = Difference(before, ticked, size);
            const RECT text = Difference(before, bare, size);
            // Pictures that show neither part were taken while the box
            // showed nothing of its own (seen once at 144 dpi): again.
            const bool seen = tick.left < tick.right && text.left < text.right;
            // The last picture is taken after tick and caption are restored, so equality with
            // `before` shows both that nothing else repainted the box and that the box is back as
            // it was.
            if ((seen && PixelsOf(box, size) == before) || GetTickCount64() > deadline) {
                return {tick, text};
            }
            // Lets the pending work that disturbed the pictures finish before the next try.
            Pump();
        }
    }

    // Puts everything in place first and verifies it in a second pass after `Pump`, so that a
    // change made by the program in response is noticed too. Its assertions leave only this
    // function; the test body must ask HasFatalFailure afterwards.
    void SetStart(const cases::Case& row) {
        std::string focus = "Text3";
        for (const cases::Item& item : row.start) {
            if (item.word == "ticked" || item.word == "greyed") {
                for (const std::string& name : item.texts()) {
                    HWND box = Find(name);
                    if (item.word == "greyed") {
                        // An ordinary check box has no indeterminate state, so only the type bits
                        // of its style are exchanged for the three-state kind; the other style
                        // bits stay.
                        SetWindowLongPtrW(
                            box, GWL_STYLE,
                            (GetWindowLongPtrW(box, GWL_STYLE) & ~LONG_PTR{BS_TYPEMASK}) |
                                BS_AUTO3STATE);
                    }
                    SendMessageW(box, BM_SETCHECK,
                                 item.word == "greyed" ? BST_INDETERMINATE : BST_CHECKED, 0);
                }
            } else if (item.word == "focus") {
                focus = item.args.at(0).text;
            } else {
                SetWindowTextW(Find(item.word), Wide(item.args.at(0).text).c_str());
            }
        }
        SetFocus(Find(focus));
        Pump();
        ASSERT_EQ(FocusName(), focus);
        for (const cases::Item& item : row.start) {
            if (item.word == "ticked") {
                ASSERT_EQ(BoxesIn(BST_CHECKED), Names(item));
            }
            if (item.word == "greyed") {
                ASSERT_EQ(BoxesIn(BST_INDETERMINATE), Names(item));
            }
            // Only items whose names begin with Text are read back here; other controls' texts are
            // set without this check.
            if (item.word.rfind("Text", 0) == 0) {
                ASSERT_EQ(Utf8(TextOf(Find(item.word))), item.args.at(0).text);
            }
        }
        // The baseline for `unmoved`, taken once the start state has settled.
        placesAtStart_ = Places();
    }

    // Carries out one action and lets the program react before returning, restore excepted. As in
    // `SetStart`, a failed assertion leaves only this function.
    void Act(const cases::Item& item) {
        const std::vector<std::string> args = item.texts();
        if (item.word == "click") {
            if (args.at(0) == "caption") {
                HWND box = Find(args.at(1));
                const RECT caption = BoxParts(box).second;
                ASSERT_LT(caption.left, caption.right) << args[1] << " shows no caption";
                Click(CentreIn(box, caption));
            } else if (args.size() == 4 && args[1] == "at") {
                // The table gives the offset in twips, 1440 to the inch: 720 twips at 144 dpi are
                // 72 pixels from the frame's corner.
                const RECT frame = PlaceIn(Find(args[0]), main_);
                const int dpi = static_cast<int>(window_->Dpi());
                Click({frame.left + MulDiv(std::stoi(args[2]), dpi, 1440),
                       frame.top + MulDiv(std::stoi(args[3]), dpi, 1440)});
            } else {
                HWND target = Find(args.at(0));
                RECT r;
                GetClientRect(target, &r);
                // For a box the click goes to the middle of its tick mark; the middle of the whole
                // control would usually land on its caption or beside it.
                if (args[0].rfind("Check", 0) == 0) r = BoxParts(target).first;
                Click(CentreIn(target, r));
            }
        } else if (item.word == "key") {
            const auto found = kKeys.find(args.at(0));
            ASSERT_NE(found, kKeys.end()) << "no key " << args[0];
            // The count follows a one-character prefix: "x3" gives 3, and without a second
            // argument the key is pressed once.
            const int times = args.size() > 1 ? std::stoi(args[1].substr(1)) : 1;
            // A key may close the window, and then the remaining presses have nothing to go to.
            for (int i = 0; i < times && IsWindow(main_); ++i) Key(found->second);
        } else if (item.word == "cycle") {
            const auto& chain = cases::TheTable().chain;
            const int step = args.at(0) == "Tab" ? 1 : -1;
            const int size = static_cast<int>(chain.size());
            int at = static_cast<int>(std::find(chain.begin(), chain.end(), FocusName()) -
                                      chain.begin());
            // A focus outside the chain leaves `at` equal to `size`, from which no expected next
            // stop could be worked out.
            ASSERT_LT(at, size) << FocusName();
            for (int i = 0; i < size; ++i) {
                Key(kKeys.at(args[0]));
                // Adding `size` keeps the remainder from going negative: in a chain of five, a
                // step back from 0 gives (0 - 1 + 5) % 5 = 4. After `size` steps the focus is back
                // where it started.
                at = (at + step + size) % size;
                ASSERT_EQ(FocusName(), chain[static_cast<std::size_t>(at)])
                    << args[0] << " × " << i + 1;
            }
        } else if (item.word == "type") {
            // Posted as finished characters, so text that no key produces, such as Chinese, needs
            // no keyboard layout. All are queued before `Pump`, so they go to the control that has
            // the focus now.
            for (wchar_t c : Wide(args.at(0))) PostMessageW(GetFocus(), WM_CHAR, c, 1);
            Pump();
        } else if (item.word == "paste") {
            const std::wstring text = Wide(args.at(0));
            // An unquoted argument stands for a clipboard with nothing on it, whereas quoted text,
            // even if empty, is put there.
            PutOnClipboard(main_, item.args.at(0).quoted ? &text : nullptr);
            Key({'V', VK_CONTROL, false});
        } else if (item.word == "maximize" || item.word == "restore") {
            // The window's answer to the title bar's command is complete when
            // the command returns, as on Windows; a maximized window is given
            // its time, for anything the program might do late. Nothing is
            // pumped after a restore: under Wine 10 the window manager's
            // frame follows it, and on a busy machine openbox answered Wine's
            // restored frame with the full screen's size, which Wine then
            // took for the window's. That is the window manager's doing.
            SendMessageW(main_, WM_SYSCOMMAND, item.word == "maximize" ? SC_MAXIMIZE : SC_RESTORE,
                         0);
            if (item.word == "maximize") Pump();
            ASSERT_EQ(IsZoomed(main_) != FALSE, item.word == "maximize");
        } else {
            FAIL() << "no action " << item.word;
        }
    }

    // Compares one step's expectations with the window. Message boxes gathered since the last
    // check belong to this one: if the step doesn't name a message, a box that showed is a
    // failure.
    void Check(const cases::Step& step) {
        bool messageNamed = false;
        for (const cases::Item& item : step.items) {
            const std::vector<std::string> args = item.texts();
            // Asked of the handle kept in `main_`, which stays set after the window is destroyed.
            if (item.word == "closed") {
                EXPECT_TRUE(quit_) << "the message loop was not told to end";
                EXPECT_FALSE(IsWindow(main_));
                continue;
            }
            if (item.word == "ticked") {
                EXPECT_EQ(BoxesIn(BST_CHECKED), Names(item));
            } else if (item.word == "greyed") {
                EXPECT_EQ(BoxesIn(BST_INDETERMINATE), Names(item));
            } else if (item.word == "focus") {
                EXPECT_EQ(FocusName(), args.at(0));
            } else if (item.word == "draws") {
                // A running total since the row began, not the draws since the last step.
                EXPECT_EQ(script_->draws, std::stoi(args.at(0)));
            } else if (item.word == "message") {
                messageNamed = true;
                // Exactly one box: a second one is as wrong as none, and the lines below index the
                // first.
                ASSERT_EQ(messages_.size(), 1u);
                for (const std::string& part : args) {
                    EXPECT_NE(messages_[0].text.find(Wide(part)), std::wstring::npos)
                        << Utf8(messages_[0].text);
                }
            } else if (item.word == "button") {
                ASSERT_FALSE(messages_.empty());
                // The system's message box speaks the system's language: on a
                // Chinese Windows its button says 确定, elsewhere OK.
                if (PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE) {
                    EXPECT_EQ(messages_[0].buttons, std::vector<std::wstring>{Wide(args.at(0))});
                } else {
                    EXPECT_EQ(messages_[0].buttons.size(), 1u);
                }
            } else if (item.word == "captions") {
                for (const auto& [name, caption] : cases::TheTable().captions) {
                    EXPECT_EQ(Utf8(TextOf(Find(name))), caption) << name;
                    if (name.rfind("Check", 0) == 0) {
                        const auto [tick, text] = BoxParts(Find(name));
                        EXPECT_LT(text.left, text.right) << name << " shows no caption";
                        // The right edge is exclusive, so a caption that starts at the very column
                        // where the tick mark ends still passes.
                        EXPECT_GE(text.left, tick.right)
                            << name << ": the caption is not right of the box";
                    }
                }
            } else if (item.word == "over-slots") {
                // Collects the boxes that overlap at least one word slot. The inner loop stops at
                // the first overlap, so a box is named once however many slots lie beneath it;
                // rectangles that merely touch don't count.
                std::string over;
                for (int k = 1; k <= 20; ++k) {
                    const std::string name = "Check" + std::to_string(k);
                    const RECT box = PlaceIn(Find(name), main_);
                    for (int i = 0; i <= 60; ++i) {
                        const RECT slot = PlaceIn(Find("Text1(" + std::to_string(i) + ")"), main_);
                        RECT common;
                        if (IntersectRect(&common, &box, &slot)) {
                            over += (over.empty() ? "" : " ") + name;
                            break;
                        }
                    }
                }
                EXPECT_EQ(over.empty() ? "none" : over, Names(item));
            } else if (item.word == "unmoved") {
                const auto now = Places();
                for (const auto& [name, place] : placesAtStart_) {
                    const RECT& was = place;
                    const RECT& is = now.at(name);
                    EXPECT_TRUE(EqualRect(&was, &is)) << name << " moved";
                }
            } else if (item.word == "client") {
                RECT client;
                GetClientRect(main_, &client);
                const int dpi = static_cast<int>(window_->Dpi());
                // Twips again: 1440 become 96 pixels at 96 dpi and 120 at 120 dpi.
                EXPECT_EQ(client.right, MulDiv(std::stoi(args.at(0)), dpi, 1440));
                EXPECT_EQ(client.bottom, MulDiv(std::stoi(args.at(1)), dpi, 1440));
            } else {
                // A word that is none of the above is taken as a control's name, and its text must
                // match exactly.
                EXPECT_EQ(Utf8(TextOf(Find(item.word))), args.at(0)) << item.word;
            }
        }
        if (!messageNamed) {
            // GoogleTest evaluates the streamed message only on failure, so `front()` isn't called
            // on an empty list.
            EXPECT_TRUE(messages_.empty())
                << "a message box showed: " << Utf8(messages_.front().text);
        }
        messages_.clear();
    }

    std::unique_ptr<MainWindow> window_;
    // Borrowed: `window_` is given the generator itself, so this must not be used once the window
    // is reset.
    ScriptedGenerator* script_ = nullptr;
    HWND main_ = nullptr;
    bool quit_ = false;
    std::vector<Seen> messages_;
    // Stays 0 for a skipped row, which tells `TearDown` that there is no timer to stop.
    UINT_PTR timer_ = 0;
    std::map<std::string, RECT> placesAtStart_;
};

TEST_P(WindowCases, Row) {
    const cases::Case& row = cases::TheTable().cases[GetParam()];
    for (const cases::Expectation& expected : cases::ParseExpectations(cases::kExpectationsText)) {
        if (expected.row == row.name) GTEST_SKIP() << row.name << ": " << expected.reason;
    }
    auto generator = std::make_unique<ScriptedGenerator>();
    // Taken before the move on the next line, which leaves `generator` empty.
    script_ = generator.get();
    window_ = std::make_unique<MainWindow>(std::move(generator));
    main_ = window_->Handle();
    SetForegroundWindow(main_);
    Pump();
    gMessages = &messages_;
    // With no window given, the system chooses the id and the timer belongs to the thread, so
    // whichever loop is running, `Pump` or a message box's, dispatches its ticks. `gMessages` is
    // set beforehand, so the first tick already has somewhere to record.
    timer_ = SetTimer(nullptr, 0, 20, &LookForMessage);

    SetStart(row);
    if (HasFatalFailure()) return;
    int scheduled = 0;
    for (const cases::Step& step : row.steps) {
        SCOPED_TRACE("window_cases.txt:" + std::to_string(step.line));
        if (step.kind == cases::Step::Kind::Draws) {
            for (const cases::Token& token : step.items.at(0).args) {
                // Draws are numbered from 1, and a new script starts after both those already made
                // and those already scheduled. With 3 draws made and 2 scheduled, the next two
                // tokens are draws 4 and 5; a "throw" in second place sets `throwAtDraw` to 5 and
                // adds no value.
                scheduled = std::max(scheduled, script_->draws) + 1;
                if (token.text == "throw") {
                    script_->throwAtDraw = scheduled;
                } else {
                    script_->values.push_back(cases::DrawValue(token.text));
                }
            }
        } else if (step.kind == cases::Step::Kind::Do) {
            for (const cases::Item& item : step.items) {
                Act(item);
                if (HasFatalFailure()) return;
            }
        } else {
            Check(step);
        }
        // Later steps build on the state that earlier ones left, so even a non-fatal failure ends
        // the row here.
        if (HasFailure()) return;
    }
}

// The range excludes its end, so the parameters are exactly the valid indices into `cases`.
INSTANTIATE_TEST_SUITE_P(Table, WindowCases,
                         testing::Range(std::size_t{0}, cases::TheTable().cases.size()), RowName);

// Every expectation names a row of the table, so none outlives its row.
TEST(Expectations, NameRows) {
    for (const cases::Expectation& expected : cases::ParseExpectations(cases::kExpectationsText)) {
        const auto& rows = cases::TheTable().cases;
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const cases::Case& c) {
            return c.name == expected.row;
        })) << expected.row;
    }
}

}  // namespace
