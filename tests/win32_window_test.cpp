// The Win32 window `main`, built in this process and driven as a person
// drives it: controls found by name, keys through the same path as the
// program's message loop, clicks as button messages, assertions on what the
// fields hold and on the pixels the window shows. Runs under Wine on a
// virtual display as well as on Windows.
#include <gtest/gtest.h>
#include <oleacc.h>
#include <windows.h>
#include <wrl/client.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "announce.h"
#include "categories.h"
#include "composer.h"
#include "dpi.h"
#include "main_window.h"
#include "owned.h"
#include "scripted_generator.h"
#include "win32_test_support.h"
#include "wrapped_text.h"

using Microsoft::WRL::ComPtr;
using vantrel2::win32::MainWindow;
namespace dpi = vantrel2::win32::dpi;
namespace announce = vantrel2::win32::announce;

namespace {

using vantrel2::testing_support::Pick;
using vantrel2::testing_support::ScriptedGenerator;
using vantrel2::win32_testing::PutOnClipboard;
using vantrel2::win32_testing::TextOf;
using vantrel2::win32_testing::Utf8;

constexpr COLORREF kCyan = RGB(0x00, 0xC0, 0xC0);
constexpr COLORREF kNavy = RGB(0x00, 0x00, 0x80);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Pixels at a dpi from twips, as the layout is drawn.
int PixelsAt(int twips, int dpi) { return MulDiv(twips, dpi, 1440); }

// The system's message font at a dpi, asked of the system itself (Windows
// 10 1607 and later, and Wine): what the window's own fonts are held to.
std::optional<LOGFONTW> SystemMessageFontAt(UINT dpi) {
    using Function = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
    const auto forDpi = reinterpret_cast<Function>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SystemParametersInfoForDpi")));
    if (forDpi == nullptr) return std::nullopt;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    forDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi);
    return metrics.lfMessageFont;
}

LOGFONTW FontOf(HWND control) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof(font),
               &font);
    return font;
}

// The characters of a text that the control's own font has no glyph for.
std::wstring WithoutGlyph(HWND control, const std::wstring& text) {
    if (text.empty()) return {};
    HDC dc = GetDC(control);
    std::vector<WORD> glyphs(text.size());
    {
        const vantrel2::win32::Selected font(
            dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
        GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS);
    }
    ReleaseDC(control, dc);
    std::wstring missing;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (glyphs[i] == 0xFFFF) missing += text[i];
    }
    return missing;
}

std::wstring SlotName(int slot) { return L"Text1(" + std::to_wstring(slot) + L")"; }
std::wstring BoxName(int box) { return L"Check" + std::to_wstring(box); }

// Focus order: Text3, faming, Text2, Check20..Check1, Text1(60)..Text1(0).
std::vector<std::wstring> TabChain() {
    std::vector<std::wstring> chain{L"Text3", L"faming", L"Text2"};
    for (int k = 20; k >= 1; --k) chain.push_back(BoxName(k));
    for (int i = 60; i >= 0; --i) chain.push_back(SlotName(i));
    return chain;
}

// A text of that many characters, the unit over and over.
std::wstring Repeated(const std::wstring& unit, std::size_t length) {
    std::wstring text;
    while (text.size() < length) text += unit;
    text.resize(length);
    return text;
}

// What assistive technology is told of one object: its name, role and
// state, and its value when it offers one.
struct Told {
    std::wstring name;
    LONG role = 0;
    LONG state = 0;
    bool hasValue = false;
    std::wstring value;
};

Told TellOf(IAccessible* object) {
    Told told;
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    if (object->get_accName(self, &text) == S_OK && text != nullptr) {
        told.name.assign(text, SysStringLen(text));
    }
    SysFreeString(text);
    text = nullptr;
    if (object->get_accValue(self, &text) == S_OK && text != nullptr) {
        told.hasValue = true;
        told.value.assign(text, SysStringLen(text));
    }
    SysFreeString(text);
    VARIANT answer;
    VariantInit(&answer);
    if (SUCCEEDED(object->get_accRole(self, &answer)) && answer.vt == VT_I4)
        told.role = answer.lVal;
    VariantClear(&answer);
    if (SUCCEEDED(object->get_accState(self, &answer)) && answer.vt == VT_I4) {
        told.state = answer.lVal;
    }
    VariantClear(&answer);
    return told;
}

// The object that the system hands a screen reader for a control's client
// area (OBJID_CLIENT) or its window (OBJID_WINDOW).
ComPtr<IAccessible> AccessibleOf(HWND hwnd, LONG objectId = OBJID_CLIENT) {
    ComPtr<IAccessible> object;
    EXPECT_EQ(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(objectId), __uuidof(IAccessible),
                                         reinterpret_cast<void**>(object.GetAddressOf())),
              S_OK);
    return object;
}

bool Unseen(LONG state) { return (state & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) != 0; }

// What a window shows, read back from its device context.
class Picture {
public:
    explicit Picture(HWND hwnd) {
        RedrawWindow(hwnd, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        RECT client;
        GetClientRect(hwnd, &client);
        width_ = client.right;
        height_ = client.bottom;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width_;
        info.bmiHeader.biHeight = -height_;  // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HDC window = GetDC(hwnd);
        const Memory memory(CreateCompatibleDC(window));
        const vantrel2::win32::Owned<HBITMAP, vantrel2::win32::ReleaseGdiObject> bitmap(
            CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        {
            const vantrel2::win32::Selected selected(memory.get(), bitmap.get());
            BitBlt(memory.get(), 0, 0, width_, height_, window, 0, 0, SRCCOPY);
            GdiFlush();
        }
        ReleaseDC(hwnd, window);
        const auto* pixels = static_cast<const std::uint32_t*>(bits);
        pixels_.assign(pixels, pixels + static_cast<std::size_t>(width_) * height_);
    }

    COLORREF At(int x, int y) const {
        EXPECT_TRUE(x >= 0 && x < width_ && y >= 0 && y < height_)
            << x << "," << y << " is outside " << width_ << " x " << height_;
        if (x < 0 || x >= width_ || y < 0 || y >= height_) return CLR_INVALID;
        const std::uint32_t bgr = pixels_[static_cast<std::size_t>(y) * width_ + x];
        return RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
    }
    int Count(const RECT& area, COLORREF colour) const {
        int count = 0;
        for (LONG y = std::max<LONG>(area.top, 0); y < std::min<LONG>(area.bottom, height_); ++y) {
            for (LONG x = std::max<LONG>(area.left, 0); x < std::min<LONG>(area.right, width_);
                 ++x) {
                if (At(x, y) == colour) ++count;
            }
        }
        return count;
    }
    bool SameIn(const Picture& other, const RECT& area) const {
        for (LONG y = area.top; y < area.bottom; ++y) {
            for (LONG x = area.left; x < area.right; ++x) {
                if (At(x, y) != other.At(x, y)) return false;
            }
        }
        return true;
    }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    static void ReleaseMemory(HDC dc) { DeleteDC(dc); }
    using Memory = vantrel2::win32::Owned<HDC, ReleaseMemory>;

    LONG width_ = 0;
    LONG height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

bool UnderWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto generator = std::make_unique<ScriptedGenerator>();
        script_ = generator.get();
        window_ = std::make_unique<MainWindow>(std::move(generator));
        main_ = window_->Handle();
        SetForegroundWindow(main_);
        Pump();
    }
    void TearDown() override {
        window_.reset();
        Pump();
    }

    HWND Find(const std::wstring& name) const {
        HWND hwnd = window_->Find(name);
        if (hwnd == nullptr) ADD_FAILURE() << "no control " << Utf8(name);
        return hwnd;
    }
    std::wstring Text(const std::wstring& name) const { return TextOf(Find(name)); }
    std::wstring FocusName() const {
        HWND focus = GetFocus();
        for (const std::wstring& name : TabChain()) {
            if (window_->Find(name) == focus) return name;
        }
        return focus == main_ ? L"main" : L"?";
    }
    bool Ticked(int box) const {
        return SendMessageW(Find(BoxName(box)), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }

    // Runs what is queued as the program's message loop would, with the
    // window's idle work whenever nothing waits (unless idle_ is off), until
    // nothing is left of either.
    void Pump() {
        MSG message;
        for (;;) {
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == WM_QUIT) {
                    ADD_FAILURE() << "the program quit";
                    continue;
                }
                if (window_ != nullptr && window_->PreTranslateMessage(message)) continue;
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            const bool more = idle_ && window_ != nullptr && window_->OnIdle();
            if (!more && !PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) return;
        }
    }

    // A key pressed and released on the control with the focus, with Shift
    // or Ctrl held, through the message loop's path.
    void Key(UINT key, UINT modifier = 0) {
        vantrel2::win32_testing::Key({key, modifier}, [this] { Pump(); });
    }

    // Chinese comes as characters, as an input method gives them.
    void Type(const std::wstring& text) {
        for (wchar_t c : text) PostMessageW(GetFocus(), WM_CHAR, c, 1);
        Pump();
    }
    void TypeInto(const std::wstring& name, const std::wstring& text) {
        SetFocus(Find(name));
        Type(text);
    }

    void Tick(int box) {
        SendMessageW(Find(BoxName(box)), BM_CLICK, 0, 0);
        Pump();
        ASSERT_TRUE(Ticked(box)) << "Check" << box;
    }
    void Press() {
        SendMessageW(Find(L"faming"), BM_CLICK, 0, 0);
        Pump();
    }

    // The window's dpi now: the screen's, unless it was moved.
    int Dpi() const { return static_cast<int>(window_->Dpi()); }

    // The screen's dpi first, whatever it is, then each of the others.
    std::vector<int> DpisFromTheScreens(std::initializer_list<int> others) const {
        std::vector<int> dpis{Dpi()};
        for (int dpi : others) {
            if (dpi != Dpi()) dpis.push_back(dpi);
        }
        return dpis;
    }

    // As the system does when the window moves to a screen of another dpi:
    // it suggests the window's outer size there. Wine draws every frame at
    // the system dpi, whatever the window's: there the frame stays as it is.
    void ChangeDpi(int dpi) {
        const SIZE client{PixelsAt(10350, dpi), PixelsAt(3660, dpi)};
        SIZE outer = dpi::OuterSize(client, WS_OVERLAPPEDWINDOW, 0, static_cast<UINT>(dpi));
        if (UnderWine()) {
            RECT now, inside;
            GetWindowRect(main_, &now);
            GetClientRect(main_, &inside);
            outer = {client.cx + (now.right - now.left) - inside.right,
                     client.cy + (now.bottom - now.top) - inside.bottom};
        }
        RECT suggested{0, 0, outer.cx, outer.cy};
        SendMessageW(main_, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        Pump();
    }

    // A rectangle of a control in main's client area.
    RECT PlaceOf(const std::wstring& name) const {
        RECT r;
        GetWindowRect(Find(name), &r);
        MapWindowPoints(nullptr, main_, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    // main's direct children, topmost first, by name.
    std::vector<std::wstring> Stacked() const {
        std::vector<std::wstring> known{L"Frame6", L"Frame1", L"faming", L"Frame3"};
        for (int i = 60; i >= 0; --i) known.push_back(SlotName(i));
        std::vector<std::wstring> topFirst;
        for (HWND child = GetWindow(main_, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            std::wstring name = L"?";
            for (const auto& candidate : known) {
                if (window_->Find(candidate) == child) name = candidate;
            }
            topFirst.push_back(name);
        }
        return topFirst;
    }

    // The focus's stops from Text3 round the whole chain and back, by Tab or
    // by Shift+Tab.
    std::vector<std::wstring> RoundTheChain(bool forward) {
        SetFocus(Find(L"Text3"));
        std::vector<std::wstring> visited{FocusName()};
        for (std::size_t step = 0; step < TabChain().size(); ++step) {
            Key(VK_TAB, forward ? 0 : VK_SHIFT);
            visited.push_back(FocusName());
        }
        return visited;
    }

    std::unique_ptr<MainWindow> window_;
    ScriptedGenerator* script_ = nullptr;
    HWND main_ = nullptr;
    bool idle_ = true;
};

TEST_F(WindowTest, StartsShownCentredAndEmpty) {
    EXPECT_EQ(TextOf(main_), L"Vantrel2-Korimbo配套软件-Zelvik");
    EXPECT_TRUE(IsWindowVisible(main_));
    EXPECT_FALSE(IsIconic(main_) || IsZoomed(main_));
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(main_, GWL_STYLE));
    EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, static_cast<DWORD>(WS_OVERLAPPEDWINDOW));
    // At the screen's dpi, as the system reports it, whatever it is (96
    // under Wine's defaults, often 120 on Windows).
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(window_->Dpi(), static_cast<UINT>(dpi));

    RECT client;
    GetClientRect(main_, &client);
    EXPECT_EQ(client.right, PixelsAt(10350, dpi));
    EXPECT_EQ(client.bottom, PixelsAt(3660, dpi));

    RECT outer;
    GetWindowRect(main_, &outer);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(main_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    EXPECT_LE(std::abs((outer.left + outer.right) - (work.left + work.right)), 2);
    EXPECT_LE(std::abs((outer.top + outer.bottom) - (work.top + work.bottom)), 2);

    EXPECT_EQ(FocusName(), L"Text3");
    EXPECT_EQ(Text(L"Text3"), L"");
    EXPECT_EQ(Text(L"Text2"), L"");
    for (int k = 1; k <= 20; ++k) EXPECT_FALSE(Ticked(k)) << k;
    for (int i = 0; i <= 60; ++i) EXPECT_EQ(Text(SlotName(i)), L"") << i;
}

// The 32 x 32 and 16 x 16 images of the program's icon at 96 dpi, as much
// larger as the screen is denser: a white window body under a cyan title bar.
TEST_F(WindowTest, Icons) {
    for (const auto& [which, side] : {std::pair{ICON_BIG, MulDiv(32, Dpi(), 96)},
                                      std::pair{ICON_SMALL, MulDiv(16, Dpi(), 96)}}) {
        const auto icon = reinterpret_cast<HICON>(SendMessageW(main_, WM_GETICON, which, 0));
        ASSERT_NE(icon, nullptr) << side;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        const vantrel2::win32::Owned<HBITMAP, vantrel2::win32::ReleaseGdiObject> colour(
            info.hbmColor);
        const vantrel2::win32::Owned<HBITMAP, vantrel2::win32::ReleaseGdiObject> mask(info.hbmMask);
        BITMAP bitmap{};
        GetObjectW(colour.get(), sizeof(bitmap), &bitmap);
        EXPECT_EQ(bitmap.bmWidth, side);
        EXPECT_EQ(bitmap.bmHeight, side);

        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side);
        BITMAPINFO request{};
        request.bmiHeader.biSize = sizeof(request.bmiHeader);
        request.bmiHeader.biWidth = side;
        request.bmiHeader.biHeight = -side;
        request.bmiHeader.biPlanes = 1;
        request.bmiHeader.biBitCount = 32;
        request.bmiHeader.biCompression = BI_RGB;
        HDC screen = GetDC(nullptr);
        GetDIBits(screen, colour.get(), 0, static_cast<UINT>(side), pixels.data(), &request,
                  DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
        std::set<std::uint32_t> colours;
        for (std::uint32_t p : pixels) colours.insert(p & 0xFFFFFF);
        EXPECT_TRUE(colours.count(0xFFFFFF)) << side << ": no white";
        EXPECT_TRUE(colours.count(0x00FFFF)) << side << ": no cyan";
        EXPECT_LE(colours.size(), 16u) << side;
    }
}

const wchar_t* const kBoxCaptions[] = {
    L"动物1", L"植物1", L"自然1", L"人造1", L"部位1", L"动作1", L"颜色1",
    L"味道1", L"负面1", L"充入1", L"动物2", L"植物2", L"自然2", L"人造2",
    L"部位2", L"动作2", L"颜色2", L"味道2", L"负面2", L"充入2",
};

// A GoogleTest name for a control's: Text1(0) becomes Text1_0.
std::string RowName(std::string name) {
    std::replace(name.begin(), name.end(), '(', '_');
    name.erase(std::remove(name.begin(), name.end(), ')'), name.end());
    return name;
}

struct ControlCase {
    const char* name;
    const wchar_t* container;
    int left, top, width, height;  // twips
    const wchar_t* caption;
    bool takesFocus;
};

std::vector<ControlCase> ControlCases() {
    std::vector<ControlCase> cases{
        {"Frame3", L"main", 120, 120, 2775, 1335, L"要发明的产品", false},
        {"Text3", L"Frame3", 240, 480, 855, 375, L"", true},
        {"faming", L"main", 1440, 600, 1215, 375, L"笨！快发明", true},
        {"Frame1", L"main", 3120, 120, 7095, 1335, L"发明结果：", false},
        {"Text2", L"Frame1", 240, 360, 6615, 735, L"", true},
        {"Frame6", L"main", 120, 1680, 10125, 1815, L"组合选择", false},
    };
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (int k = 1; k <= 20; ++k) n.push_back("Check" + std::to_string(k));
        return n;
    }();
    for (int k = 1; k <= 20; ++k) {
        cases.push_back({names[static_cast<std::size_t>(k - 1)].c_str(), L"Frame6",
                         240 + 960 * ((k - 1) % 10), k <= 10 ? 360 : 1080, 855, 495,
                         kBoxCaptions[k - 1], true});
    }
    return cases;
}

// The rows of a table that only looks at the window, each row at its own
// control, share one window, made for the table's first row: a window costs a
// quarter of a second under Wine, and the two control tables have over a
// hundred rows. Each row leaves the window at the screen's dpi.
class SharedWindowTest : public WindowTest {
protected:
    static void TearDownTestSuite() { shared_.reset(); }
    void SetUp() override {
        if (shared_ == nullptr) {
            WindowTest::SetUp();
            screenDpi_ = Dpi();
            return;
        }
        window_ = std::move(shared_);
        main_ = window_->Handle();
        Pump();
    }
    void TearDown() override {
        if (Dpi() != screenDpi_) ChangeDpi(screenDpi_);
        shared_ = std::move(window_);
        Pump();
    }

private:
    static inline std::unique_ptr<MainWindow> shared_;
    static inline int screenDpi_ = 0;
};

class ControlTable : public SharedWindowTest, public ::testing::WithParamInterface<ControlCase> {};

// Where each control lies, in its container, at the screen's dpi and at the
// others.
TEST_P(ControlTable, PlacedFromTwips) {
    const ControlCase& row = GetParam();
    const std::wstring name(row.name, row.name + std::strlen(row.name));
    HWND control = Find(name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(GetParent(control), Find(row.container));
    EXPECT_EQ(TextOf(control), row.caption);
    EXPECT_TRUE(IsWindowVisible(control));
    EXPECT_TRUE(IsWindowEnabled(control));
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
    EXPECT_EQ((style & WS_TABSTOP) != 0, row.takesFocus);
    EXPECT_TRUE(style & WS_CLIPSIBLINGS);

    for (int dpi : DpisFromTheScreens({96, 144, 192})) {
        if (dpi != Dpi()) ChangeDpi(dpi);
        RECT r;
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, PixelsAt(row.left, dpi)) << dpi;
        EXPECT_EQ(r.top, PixelsAt(row.top, dpi)) << dpi;
        EXPECT_EQ(r.right - r.left, PixelsAt(row.width, dpi)) << dpi;
        EXPECT_EQ(r.bottom - r.top, PixelsAt(row.height, dpi)) << dpi;
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, ControlTable, ::testing::ValuesIn(ControlCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every slot: an empty, focusable one-line edit of main, wholly under
// Frame6, at every dpi.
TEST_F(WindowTest, WordSlots) {
    for (int dpi : DpisFromTheScreens({96, 144})) {
        if (dpi != Dpi()) ChangeDpi(dpi);
        const RECT frame6 = PlaceOf(L"Frame6");
        const RECT reach{PixelsAt(4080, dpi), PixelsAt(2520, dpi), PixelsAt(5535, dpi),
                         PixelsAt(3255, dpi)};
        for (int i = 0; i <= 60; ++i) {
            HWND slot = Find(SlotName(i));
            EXPECT_EQ(GetParent(slot), main_);
            EXPECT_TRUE(IsWindowVisible(slot) && IsWindowEnabled(slot));
            const auto style = static_cast<DWORD>(GetWindowLongPtrW(slot, GWL_STYLE));
            EXPECT_EQ(style & (WS_TABSTOP | WS_CLIPSIBLINGS | ES_MULTILINE | ES_READONLY),
                      static_cast<DWORD>(WS_TABSTOP | WS_CLIPSIBLINGS));
            const RECT r = PlaceOf(SlotName(i));
            EXPECT_EQ(r.bottom - r.top, PixelsAt(375, dpi)) << i;
            EXPECT_TRUE(r.left >= reach.left && r.top >= reach.top && r.right <= reach.right &&
                        r.bottom <= reach.bottom)
                << Utf8(SlotName(i)) << " at " << dpi;
            EXPECT_TRUE(r.left >= frame6.left && r.top >= frame6.top && r.right <= frame6.right &&
                        r.bottom <= frame6.bottom);
        }
    }
}

struct FieldCase {
    const char* name;
    bool multiLine;
};
class TextFields : public WindowTest, public ::testing::WithParamInterface<FieldCase> {};

// Left-aligned, editable, one line that scrolls sideways or several lines
// that wrap without scroll bars; no length limit of their own: a paste far
// longer than an edit control's usual 30000 characters stays whole.
TEST_P(TextFields, KindAndNoLimit) {
    const std::wstring name(GetParam().name, GetParam().name + std::strlen(GetParam().name));
    HWND field = Find(name);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(field, GWL_STYLE));
    EXPECT_EQ(style & (ES_CENTER | ES_RIGHT | ES_READONLY), 0u);
    EXPECT_EQ(style & (WS_HSCROLL | WS_VSCROLL), 0u);
    EXPECT_EQ((style & ES_MULTILINE) != 0, GetParam().multiLine);
    EXPECT_EQ((style & ES_AUTOHSCROLL) != 0, !GetParam().multiLine);

    const std::wstring longText = std::wstring(40000, L'长') + L"尾";
    PutOnClipboard(main_, &longText);
    SetFocus(field);
    Key('V', VK_CONTROL);
    EXPECT_EQ(TextOf(field).size(), longText.size());
    EXPECT_EQ(TextOf(field), longText);
}

INSTANTIATE_TEST_SUITE_P(Fields, TextFields,
                         ::testing::Values(FieldCase{"Text3", false}, FieldCase{"Text2", true},
                                           FieldCase{"Text1(0)", false},
                                           FieldCase{"Text1(60)", false}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), '(', '_');
                             n.erase(std::remove(n.begin(), n.end(), ')'), n.end());
                             return n;
                         });

TEST_F(WindowTest, ResultWrapsWithoutScrollBars) {
    TypeInto(L"Text2", std::wstring(120, L'长'));
    HWND text2 = Find(L"Text2");
    EXPECT_GT(SendMessageW(text2, EM_GETLINECOUNT, 0, 0), 1);
    // More lines than the field shows, and still no bar either way.
    EXPECT_EQ(GetWindowLongPtrW(text2, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
    for (LONG bar : {OBJID_VSCROLL, OBJID_HSCROLL}) {
        SCROLLBARINFO info{};
        info.cbSize = sizeof(info);
        if (GetScrollBarInfo(text2, bar, &info)) {
            EXPECT_TRUE(info.rgstate[0] & STATE_SYSTEM_INVISIBLE) << bar;
        }
    }
}

struct ResultTextCase {
    const char* row;
    std::wstring text;
};

std::vector<ResultTextCase> ResultTextCases() {
    using vantrel2::win32::kPieceLength;
    // Ends one short of a piece, so that what follows straddles two.
    const std::wstring almostAPiece(kPieceLength - 1, L'长');
    std::wstring paragraphs;
    for (int i = 0; paragraphs.size() < 4 * kPieceLength; ++i) {
        paragraphs += L"word" + std::to_wstring(i) + (i % 50 == 49 ? L"\r\n" : L" ");
    }
    return {
        {"Short", L"老虎形红色的椅子"},
        {"OnePiece", std::wstring(kPieceLength, L'长')},
        {"OnePieceAndOne", std::wstring(kPieceLength + 1, L'长')},
        {"LineBreakAcrossPieces", almostAPiece + L"\r\n" + std::wstring(600, L'短')},
        {"SurrogatePairAcrossPieces", almostAPiece + L"\U00020BB7" + std::wstring(600, L'短')},
        {"ParagraphsOfWords", paragraphs},
    };
}

class ResultText : public WindowTest, public ::testing::WithParamInterface<ResultTextCase> {
protected:
    struct State {
        DWORD start = 0;
        DWORD end = 0;
        LRESULT firstLine = 0;
        LRESULT canUndo = 0;
        LRESULT modified = 0;
        bool operator==(const State&) const = default;
    };
    static State StateOf(HWND field) {
        State state;
        SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&state.start),
                     reinterpret_cast<LPARAM>(&state.end));
        state.firstLine = SendMessageW(field, EM_GETFIRSTVISIBLELINE, 0, 0);
        state.canUndo = SendMessageW(field, EM_CANUNDO, 0, 0);
        state.modified = SendMessageW(field, EM_GETMODIFY, 0, 0);
        return state;
    }
    // Typed into at its end, scrolled there: all that a new text resets.
    void Dirty(HWND field) {
        SetFocus(field);
        SendMessageW(field, EM_SETSEL, 0x7FFFFFFF, 0x7FFFFFFF);
        SendMessageW(field, EM_SCROLLCARET, 0, 0);
        Type(L"改");
    }
};

// Put in pieces, the whole text arrives, and the field is left as a
// replacement of its whole text at once leaves it: the caret at the start,
// the first line shown, nothing to undo, unmodified.
TEST_P(ResultText, PutInPiecesAsAtOnce) {
    HWND text2 = Find(L"Text2");
    const std::wstring& text = GetParam().text;
    Dirty(text2);
    SetWindowTextW(text2, text.c_str());
    const State atOnce = StateOf(text2);
    Dirty(text2);
    vantrel2::win32::SetWrappedText(text2, text);
    EXPECT_TRUE(TextOf(text2) == text) << TextOf(text2).size() << " characters of " << text.size();
    EXPECT_TRUE(StateOf(text2) == atOnce);
    EXPECT_EQ(atOnce.start, 0u);
    EXPECT_EQ(atOnce.firstLine, 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, ResultText, ::testing::ValuesIn(ResultTextCases()),
                         [](const auto& info) { return std::string(info.param.row); });

// A long result of words breaks its lines after the spaces between them,
// never inside a word.
TEST_F(WindowTest, LongResultWrapsBetweenWords) {
    std::wstring product;
    for (int i = 0; product.size() < 3000; ++i) product += L"word" + std::to_wstring(i) + L" ";
    Tick(7);
    SetWindowTextW(Find(L"Text3"), product.c_str());
    script_->values = {Pick(0, 14)};
    Press();
    const std::wstring result = Text(L"Text2");
    ASSERT_EQ(result, L"红色的" + product);
    HWND text2 = Find(L"Text2");
    const auto lines = static_cast<int>(SendMessageW(text2, EM_GETLINECOUNT, 0, 0));
    EXPECT_GT(lines, 10);
    for (int line = 1; line < lines; ++line) {
        const auto start = static_cast<std::size_t>(SendMessageW(text2, EM_LINEINDEX, line, 0));
        EXPECT_EQ(result[start - 1], L' ') << "line " << line << " starts inside a word";
    }
}

// A press with a product of 160,000 characters: the result holds the whole
// product, wrapped, from its first line. How long it takes, against a cost
// that grows faster than the text, is the timing program's to measure
// (win32_timing.exe), not a bound here.
TEST_F(WindowTest, PressWithALongProduct) {
    const std::wstring product = Repeated(L"椅子", 160000);
    Tick(7);
    SetWindowTextW(Find(L"Text3"), product.c_str());
    Pump();
    script_->values = {Pick(0, 14)};
    Press();
    const std::wstring result = Text(L"Text2");
    EXPECT_TRUE(result == L"红色的" + product) << result.size() << " characters";
    HWND text2 = Find(L"Text2");
    EXPECT_GT(SendMessageW(text2, EM_GETLINECOUNT, 0, 0), 1000);
    EXPECT_EQ(SendMessageW(text2, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(WindowTest, Fonts) {
    auto fontOf = [&](const std::wstring& name) { return FontOf(Find(name)); };
    const std::optional<LOGFONTW> message = SystemMessageFontAt(static_cast<UINT>(Dpi()));
    if (!message) GTEST_SKIP() << "this Windows has no SystemParametersInfoForDpi";
    // 10.5 points: 14 pixels at 96 dpi, 21 at 144, 28 at 192.
    auto points10_5 = [](int dpi) { return -MulDiv(21, dpi, 144); };
    for (const wchar_t* name : {L"Frame3", L"Frame1", L"Frame6"}) {
        const LOGFONTW frame = fontOf(name);
        EXPECT_EQ(std::wstring(frame.lfFaceName), L"宋体");
        EXPECT_EQ(frame.lfHeight, points10_5(Dpi()));
        EXPECT_EQ(frame.lfWeight, FW_BOLD);
        EXPECT_EQ(frame.lfCharSet, GB2312_CHARSET);
        EXPECT_FALSE(frame.lfItalic || frame.lfUnderline || frame.lfStrikeOut);
    }
    for (const wchar_t* name : {L"Text3", L"faming", L"Text2", L"Check1", L"Text1(0)"}) {
        // The message font's size and weight, with the Chinese character
        // set; its face is the message font's where that has Chinese
        // (ChineseGlyphs checks that it does).
        const LOGFONTW font = fontOf(name);
        EXPECT_EQ(font.lfHeight, message->lfHeight);
        EXPECT_EQ(font.lfWeight, message->lfWeight);
        EXPECT_EQ(font.lfCharSet, GB2312_CHARSET);
    }

    // On a screen of another dpi: both fonts change alike and are made anew.
    const int other = Dpi() == 144 ? 192 : 144;
    ChangeDpi(other);
    EXPECT_EQ(Dpi(), other);
    EXPECT_EQ(fontOf(L"Frame6").lfHeight, points10_5(other));
    EXPECT_EQ(fontOf(L"Check20").lfHeight,
              SystemMessageFontAt(static_cast<UINT>(other))->lfHeight);
}

// What the window is at its dpi: its sizes, every control's place, its
// fonts and its icons.
struct Geometry {
    UINT dpi = 0;
    RECT client{};
    RECT outer{};
    std::vector<std::pair<std::wstring, RECT>> places;
    LOGFONTW frameFont{};
    LOGFONTW messageFont{};
    SIZE bigIcon{};
    SIZE smallIcon{};
};

SIZE IconSize(HWND window, WPARAM which) {
    const auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, which, 0));
    ICONINFO info{};
    if (icon == nullptr || !GetIconInfo(icon, &info)) return {};
    BITMAP bitmap{};
    GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return {bitmap.bmWidth, info.hbmColor != nullptr ? bitmap.bmHeight : bitmap.bmHeight / 2};
}

std::string Show(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

std::string Show(const LOGFONTW& f) {
    return Utf8(f.lfFaceName) + " " + std::to_string(f.lfHeight) + " weight " +
           std::to_string(f.lfWeight) + " charset " + std::to_string(f.lfCharSet);
}

std::string Show(SIZE s) { return std::to_string(s.cx) + "x" + std::to_string(s.cy); }

// After a move the window takes the size that the system suggests, which is
// the system's business: then only what the window places itself counts.
enum class Sizes { Compared, Suggested };

void ExpectSame(const Geometry& older, const Geometry& newer, Sizes sizes = Sizes::Compared) {
    EXPECT_EQ(older.dpi, newer.dpi);
    if (sizes == Sizes::Compared) {
        EXPECT_EQ(Show(older.client), Show(newer.client));
        EXPECT_EQ(Show(older.outer), Show(newer.outer));
    }
    ASSERT_EQ(older.places.size(), newer.places.size());
    for (std::size_t i = 0; i < older.places.size(); ++i) {
        EXPECT_EQ(Show(older.places[i].second), Show(newer.places[i].second))
            << Utf8(older.places[i].first);
    }
    EXPECT_EQ(Show(older.frameFont), Show(newer.frameFont));
    EXPECT_EQ(Show(older.messageFont), Show(newer.messageFont));
    EXPECT_EQ(Show(older.bigIcon), Show(newer.bigIcon));
    EXPECT_EQ(Show(older.smallIcon), Show(newer.smallIcon));
}

// The system dpi that the test runs at: the one a parent test set up for
// it, or else whatever the system has.
UINT ExpectedSystemDpi() {
    if (const char* set = std::getenv("VANTREL2_SYSTEM_DPI")) {
        return static_cast<UINT>(std::atoi(set));
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return static_cast<UINT>(dpi);
}

struct OlderCase {
    const char* row;
    dpi::Newer newer;
};

// What an older Windows makes of the manifest's "true/pm": Windows 7 and 8 a
// system-aware process, 8.1 to 10 1511 a per-monitor one of the first kind.
// Windows 10 1607 and later, and Wine, give it per-monitor v2, under which
// the older calls answer otherwise (Wine 10 gives such a window its
// monitor's dpi, not the system's); the older roads' windows are made on a
// thread set to what their Windows would give, where the system can do that.
class OlderAwareness {
public:
    explicit OlderAwareness(dpi::Newer newer) {
        using Function = HANDLE(WINAPI*)(HANDLE);
        set_ = reinterpret_cast<Function>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")));
        if (set_ == nullptr || newer == dpi::Newer::All) return;
        // DPI_AWARENESS_CONTEXT_SYSTEM_AWARE and _PER_MONITOR_AWARE.
        const auto context = reinterpret_cast<HANDLE>(newer == dpi::Newer::None ? -2 : -3);
        old_ = set_(context);
    }
    ~OlderAwareness() {
        if (old_ != nullptr) set_(old_);
    }
    OlderAwareness(const OlderAwareness&) = delete;
    OlderAwareness& operator=(const OlderAwareness&) = delete;

private:
    HANDLE(WINAPI* set_)(HANDLE) = nullptr;
    HANDLE old_ = nullptr;
};

// The window on the roads of older Windows, which lack the per-monitor
// functions: at the dpi that Windows gives it, and after a move to a screen
// of 144 dpi, it is the same window as on Windows 10's road at that dpi, to
// the pixel.
class OlderRoads : public WindowTest, public ::testing::WithParamInterface<OlderCase> {
protected:
    void TearDown() override {
        WindowTest::TearDown();
        awareness_.reset();
        dpi::UseForTesting(dpi::Newer::All);
    }

    void Rebuild(dpi::Newer newer) {
        window_.reset();
        Pump();
        awareness_.emplace(newer);
        dpi::UseForTesting(newer);
        auto generator = std::make_unique<ScriptedGenerator>();
        script_ = generator.get();
        window_ = std::make_unique<MainWindow>(std::move(generator));
        main_ = window_->Handle();
        Pump();
    }

    Geometry Measure() {
        Geometry g;
        g.dpi = window_->Dpi();
        GetClientRect(main_, &g.client);
        GetWindowRect(main_, &g.outer);
        for (const wchar_t* frame : {L"Frame3", L"Frame1", L"Frame6"}) {
            g.places.emplace_back(frame, PlaceOf(frame));
        }
        for (const std::wstring& name : TabChain()) g.places.emplace_back(name, PlaceOf(name));
        g.frameFont = FontOf(Find(L"Frame6"));
        g.messageFont = FontOf(Find(L"Text3"));
        g.bigIcon = IconSize(main_, ICON_BIG);
        g.smallIcon = IconSize(main_, ICON_SMALL);
        return g;
    }

    std::optional<OlderAwareness> awareness_;
};

TEST_P(OlderRoads, SameWindowAsOnWindows10) {
    const UINT system = ExpectedSystemDpi();
    const Geometry newer = Measure();
    // Windows 10's road puts the window at its monitor's dpi, which Wine 10
    // keeps apart from the system dpi: the window as it is there, too.
    std::optional<Geometry> newerAtSystem;
    if (newer.dpi != system) {
        ChangeDpi(static_cast<int>(system));
        newerAtSystem = Measure();
    }
    ChangeDpi(144);
    const Geometry newerMoved = Measure();

    Rebuild(GetParam().newer);
    const Geometry older = Measure();
    // Windows 7 and 8 know only the system dpi; 8.1 asks the monitor, as 10 does.
    EXPECT_EQ(older.dpi, GetParam().newer == dpi::Newer::None ? system : newer.dpi);
    const int at = static_cast<int>(older.dpi);
    EXPECT_EQ(older.client.right, PixelsAt(10350, at));
    EXPECT_EQ(older.client.bottom, PixelsAt(3660, at));
    EXPECT_EQ(older.frameFont.lfHeight, -std::lround(10.5 * at / 72.0));
    if (older.dpi == newer.dpi) {
        ExpectSame(older, newer);
    } else {
        ASSERT_TRUE(newerAtSystem.has_value())
            << "at " << older.dpi << ", not the system's " << system;
        ExpectSame(older, *newerAtSystem, Sizes::Suggested);
    }

    ChangeDpi(144);
    ExpectSame(Measure(), newerMoved, Sizes::Suggested);
}

INSTANTIATE_TEST_SUITE_P(
    Dpi, OlderRoads,
    ::testing::Values(OlderCase{"Windows8_1MonitorDpi", dpi::Newer::MonitorDpi},
                      OlderCase{"Windows7SystemDpi", dpi::Newer::None}),
    [](const auto& info) { return std::string(info.param.row); });

// Sets the system dpi of Wine's prefix for the processes started while it
// lives, and puts back what was there.
class PrefixDpi {
public:
    explicit PrefixDpi(DWORD dpi) {
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr);
        DWORD size = sizeof(old_);
        had_ = RegQueryValueExW(key_, kValue, nullptr, nullptr, reinterpret_cast<BYTE*>(&old_),
                                &size) == ERROR_SUCCESS;
        RegSetValueExW(key_, kValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                       sizeof(dpi));
    }
    ~PrefixDpi() {
        if (had_) {
            RegSetValueExW(key_, kValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_),
                           sizeof(old_));
        } else {
            RegDeleteValueW(key_, kValue);
        }
        RegCloseKey(key_);
    }
    PrefixDpi(const PrefixDpi&) = delete;
    PrefixDpi& operator=(const PrefixDpi&) = delete;

private:
    static constexpr const wchar_t* kValue = L"LogPixels";
    HKEY key_ = nullptr;
    DWORD old_ = 0;
    bool had_ = false;
};

// This test program again, with its output, on a filter; its exit code.
DWORD RunThisProgram(const std::wstring& filter) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=" + filter;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return GetLastError() | 0x80000000u;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

class SystemDpi : public ::testing::TestWithParam<int> {};

// A process reads the system dpi when it starts: the roads of older
// Windows run again in a process of their own at each system dpi.
TEST_P(SystemDpi, OlderRoadsFollowIt) {
    if (!UnderWine()) GTEST_SKIP() << "the system dpi is set in Wine's prefix";
    const PrefixDpi prefix(static_cast<DWORD>(GetParam()));
    const std::wstring dpi = std::to_wstring(GetParam());
    SetEnvironmentVariableW(L"VANTREL2_SYSTEM_DPI", dpi.c_str());
    EXPECT_EQ(RunThisProgram(L"Dpi/OlderRoads.*:SystemDpiChild.*"), 0u) << "at " << GetParam();
    SetEnvironmentVariableW(L"VANTREL2_SYSTEM_DPI", nullptr);
}

INSTANTIATE_TEST_SUITE_P(Wine, SystemDpi, ::testing::Values(96, 144),
                         [](const auto& info) { return "At" + std::to_string(info.param); });

// In the process that SystemDpi starts: the dpi set really is the system's.
TEST(SystemDpiChild, IsTheOneSet) {
    if (std::getenv("VANTREL2_SYSTEM_DPI") == nullptr) GTEST_SKIP() << "run by SystemDpi";
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY)), ExpectedSystemDpi());
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(dpi::OfSystem(), ExpectedSystemDpi());
}

// Every character that the window shows has a glyph in the font that its
// control draws it with: the captions, a product typed in Chinese, the
// result of a run through all twenty boxes, and every word a run can draw.
// Also run in a Wine prefix as Wine makes it, where the system's message
// font has no Chinese of its own.
class ChineseGlyphs : public WindowTest {};

TEST_F(ChineseGlyphs, EveryShownCharacterHasOne) {
    TypeInto(L"Text3", L"多功能折叠椅子");
    for (int k = 1; k <= 20; ++k) Tick(k);
    for (const vantrel2::Category& category : vantrel2::kCategories) {
        script_->values.push_back(Pick(category.DrawCount - 1, category.DrawCount));
    }
    Press();
    ASSERT_FALSE(Text(L"Text2").empty());

    std::vector<std::wstring> shown{L"Frame3", L"Frame1", L"Frame6", L"faming", L"Text3",
                                    L"Text2"};
    for (int k = 1; k <= 20; ++k) shown.push_back(BoxName(k));
    for (const std::wstring& name : shown) {
        EXPECT_EQ(Utf8(WithoutGlyph(Find(name), Text(name))), "") << Utf8(name);
    }

    HWND result = Find(L"Text2");
    for (const vantrel2::Category& category : vantrel2::kCategories) {
        for (int slot = 0; slot < category.DrawCount; ++slot) {
            const std::u16string_view word = vantrel2::SlotText(*category.list, slot);
            EXPECT_EQ(Utf8(WithoutGlyph(result, std::wstring(word.begin(), word.end()))), "")
                << Utf8(std::wstring(word.begin(), word.end()));
        }
    }
}

// Cyan everywhere but on the controls; navy captions on Frame1 and Frame6
// only; nothing black, that is no word slot, anywhere in Frame6.
TEST_F(WindowTest, ColoursOnScreen) {
    for (int dpi : DpisFromTheScreens({96, 144})) {
        if (dpi != Dpi()) ChangeDpi(dpi);
        const Picture picture(main_);
        // Between the frames and below them.
        EXPECT_EQ(picture.At(PixelsAt(60, dpi), PixelsAt(60, dpi)), kCyan) << dpi;
        EXPECT_EQ(picture.At(PixelsAt(3000, dpi), PixelsAt(600, dpi)), kCyan) << dpi;
        EXPECT_EQ(picture.At(PixelsAt(600, dpi), PixelsAt(3580, dpi)), kCyan) << dpi;

        auto captionBand = [&](const std::wstring& frame) {
            RECT r = PlaceOf(frame);
            r.bottom = r.top + PixelsAt(300, dpi);
            return r;
        };
        EXPECT_GT(picture.Count(captionBand(L"Frame1"), kNavy), 0) << dpi;
        EXPECT_GT(picture.Count(captionBand(L"Frame6"), kNavy), 0) << dpi;
        EXPECT_EQ(picture.Count(captionBand(L"Frame3"), kNavy), 0) << dpi;
        EXPECT_GT(picture.Count(captionBand(L"Frame3"), GetSysColor(COLOR_BTNTEXT)), 0) << dpi;
        for (int k = 1; k <= 20; ++k) {
            EXPECT_EQ(picture.Count(PlaceOf(BoxName(k)), kNavy), 0) << "Check" << k;
            // A box stands on cyan.
            const RECT box = PlaceOf(BoxName(k));
            EXPECT_EQ(picture.At(box.right - 2, box.bottom - 2), kCyan) << "Check" << k;
        }
        // Where the word slots lie between the two rows of boxes: all cyan.
        const RECT band{PixelsAt(4080, dpi), PixelsAt(1680 + 855, dpi) + 1, PixelsAt(5535, dpi),
                        PixelsAt(1680 + 1080, dpi) - 1};
        EXPECT_EQ(picture.Count(band, kCyan), (band.right - band.left) * (band.bottom - band.top))
            << dpi;
        EXPECT_EQ(picture.Count(band, kBlack), 0) << dpi;
    }
}

// Nothing of a slot shows, whatever it holds, with the focus and the caret
// in it, and after runs: the pixels of Frame6 stay as they were.
TEST_F(WindowTest, NoSlotEverShows) {
    const RECT frame6 = PlaceOf(L"Frame6");
    const Picture before(main_);
    for (int i : {0, 30, 60}) {
        TypeInto(SlotName(i), L"看不见的字");
        EXPECT_EQ(Text(SlotName(i)), L"看不见的字");
        EXPECT_TRUE(Picture(main_).SameIn(before, frame6)) << Utf8(SlotName(i)) << " shows";
    }
    for (int k = 1; k <= 20; ++k) Tick(k);
    TypeInto(L"Text3", L"椅子");
    const Picture ticked(main_);
    for (int press = 0; press < 3; ++press) Press();
    for (int i = 0; i < 60; ++i) {  // the last category's slot texts
        const std::u16string_view expected = vantrel2::SlotText(vantrel2::FillingWords2, i);
        EXPECT_EQ(Text(SlotName(i)), std::wstring(expected.begin(), expected.end())) << i;
    }
    SetFocus(Find(SlotName(5)));
    Pump();
    EXPECT_TRUE(Picture(main_).SameIn(ticked, frame6));
}

// Topmost first: Frame6, Frame1, faming, Frame3, Text1(60)..Text1(0); what
// lies under a point is the topmost there, and a frame lets no click through.
TEST_F(WindowTest, StackingOrder) {
    std::vector<std::wstring> expected{L"Frame6", L"Frame1", L"faming", L"Frame3"};
    for (int i = 60; i >= 0; --i) expected.push_back(SlotName(i));
    EXPECT_EQ(Stacked(), expected);

    auto topAt = [&](LONG x, LONG y) {
        POINT p{x, y};
        ClientToScreen(main_, &p);
        return WindowFromPoint(p);
    };
    const RECT button = PlaceOf(L"faming");
    for (const POINT& p :
         {POINT{button.left + 1, button.top + 1}, POINT{button.right - 2, button.bottom - 2},
          POINT{(button.left + button.right) / 2, button.top + 3}}) {
        EXPECT_EQ(topAt(p.x, p.y), Find(L"faming"));
    }
    HWND frame6 = Find(L"Frame6");
    for (int i = 0; i <= 60; ++i) {
        const RECT r = PlaceOf(SlotName(i));
        for (const POINT& p : {POINT{r.left, r.top}, POINT{r.right - 1, r.bottom - 1},
                               POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}}) {
            HWND top = topAt(p.x, p.y);
            EXPECT_TRUE(top == frame6 || GetParent(top) == frame6) << Utf8(SlotName(i));
        }
    }
}

// Real clicks, through the system's input: on a box it ticks it; on
// Frame6's face over the word slots nothing happens, no slot takes the focus.
TEST_F(WindowTest, ClicksThroughTheSystem) {
    auto click = [&](POINT p) {
        vantrel2::win32_testing::Click(main_, p, [this] { Pump(); });
    };
    SetForegroundWindow(main_);
    Pump();
    const RECT box = PlaceOf(L"Check14");
    click({(box.left * 3 + box.right) / 4, (box.top + box.bottom) / 2});
    EXPECT_TRUE(Ticked(14));
    EXPECT_EQ(FocusName(), L"Check14");

    SetFocus(Find(L"Text3"));
    const RECT slot = PlaceOf(SlotName(0));
    const RECT belowRow1 = PlaceOf(L"Check5");
    // Between the rows of boxes, over Text1(0): Frame6's face.
    const POINT overSlot{(slot.left + slot.right) / 2, belowRow1.bottom + 2};
    ASSERT_LT(overSlot.y, slot.bottom);
    ASSERT_GE(overSlot.y, slot.top);
    for (int i = 0; i < 2; ++i) click(overSlot);
    EXPECT_EQ(FocusName(), L"Text3");
}

// What the user does while the word slots are still being made.
enum class Before { Nothing, AnIdleStep, TenTabs };
enum class Act { TabRound, ShiftTabRound, Press, Close };
struct EarlyCase {
    const char* row;
    Before before;
    Act act;
};

class EarlyUser : public WindowTest, public ::testing::WithParamInterface<EarlyCase> {
protected:
    // A fresh window, painted, its loop not yet idle: no slot made.
    void SetUp() override {
        WindowTest::SetUp();
        window_.reset();
        Pump();
        idle_ = false;
        auto generator = std::make_unique<ScriptedGenerator>();
        script_ = generator.get();
        window_ = std::make_unique<MainWindow>(std::move(generator));
        main_ = window_->Handle();
        SetForegroundWindow(main_);
        Pump();
        ASSERT_EQ(window_->Find(SlotName(60)), nullptr);
    }
};

// The slots are made a few at a time once the window has painted, between
// messages; whatever comes first finds every one of them in its place: a
// Tab or a Shift+Tab goes round the whole chain, a press writes into them,
// a close ends the program. Afterwards they are all there, once each,
// stacked and chained as always.
TEST_P(EarlyUser, FindsEverySlot) {
    const EarlyCase& early = GetParam();
    if (early.before == Before::AnIdleStep) {
        window_->OnIdle();
    } else if (early.before == Before::TenTabs) {
        SetFocus(Find(L"Check1"));
        for (int step = 0; step < 10; ++step) Key(VK_TAB);
        EXPECT_EQ(FocusName(), SlotName(51));
    }

    // Text3, round the chain, and back to Text3.
    std::vector<std::wstring> chain = TabChain();
    chain.push_back(L"Text3");
    switch (early.act) {
        case Act::TabRound:
            EXPECT_EQ(RoundTheChain(true), chain);
            break;
        case Act::ShiftTabRound:
            std::reverse(chain.begin(), chain.end());
            EXPECT_EQ(RoundTheChain(false), chain);
            break;
        case Act::Press:
            SendMessageW(Find(L"Check17"), BM_SETCHECK, BST_CHECKED, 0);
            TypeInto(L"Text3", L"笔");
            script_->values = {Pick(4, 14)};
            SetFocus(Find(L"faming"));
            Key(VK_SPACE);
            EXPECT_EQ(Text(L"Text2"), L"蓝色的笔");
            EXPECT_EQ(Text(SlotName(4)), L"蓝");
            EXPECT_EQ(Text(SlotName(59)), L"60");
            EXPECT_EQ(FocusName(), L"faming");
            break;
        case Act::Close: {
            PostMessageW(main_, WM_CLOSE, 0, 0);
            const UINT_PTR failsafe = SetTimer(
                nullptr, 0, 5000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(99); });
            EXPECT_EQ(vantrel2::win32::RunMessageLoop(*window_), 0);
            KillTimer(nullptr, failsafe);
            EXPECT_FALSE(IsWindow(main_));
            return;
        }
    }

    idle_ = true;
    Pump();
    std::vector<std::wstring> stacked{L"Frame6", L"Frame1", L"faming", L"Frame3"};
    for (int i = 60; i >= 0; --i) stacked.push_back(SlotName(i));
    EXPECT_EQ(Stacked(), stacked);
    chain = TabChain();
    chain.push_back(L"Text3");
    EXPECT_EQ(RoundTheChain(true), chain);
}

INSTANTIATE_TEST_SUITE_P(
    Slots, EarlyUser,
    ::testing::Values(EarlyCase{"TabFromCheck1", Before::Nothing, Act::TabRound},
                      EarlyCase{"ShiftTabFromText3", Before::Nothing, Act::ShiftTabRound},
                      EarlyCase{"Press", Before::Nothing, Act::Press},
                      EarlyCase{"Close", Before::Nothing, Act::Close},
                      EarlyCase{"TabAfterAnIdleStep", Before::AnIdleStep, Act::TabRound},
                      EarlyCase{"ShiftTabAfterTenTabs", Before::TenTabs, Act::ShiftTabRound},
                      EarlyCase{"PressAfterTenTabs", Before::TenTabs, Act::Press}),
    [](const auto& info) { return std::string(info.param.row); });

// A press that comes even before the first paint finds them too.
TEST_F(WindowTest, PressBeforeTheFirstPaint) {
    window_.reset();
    Pump();
    auto generator = std::make_unique<ScriptedGenerator>();
    generator->values = {Pick(4, 14)};
    window_ = std::make_unique<MainWindow>(std::move(generator));
    main_ = window_->Handle();
    EXPECT_EQ(window_->Find(SlotName(0)), nullptr);
    SendMessageW(Find(L"Check17"), BM_SETCHECK, BST_CHECKED, 0);
    SetWindowTextW(Find(L"Text3"), L"笔");
    window_->faming_Click();
    EXPECT_EQ(Text(L"Text2"), L"蓝色的笔");
    EXPECT_EQ(Text(SlotName(4)), L"蓝");
    Pump();
    int children = 0;
    for (HWND child = GetWindow(main_, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        ++children;
    }
    EXPECT_EQ(children, 4 + 61);
}

struct AccessibleCase {
    std::string control;
    std::wstring name;
    LONG role;
    bool takesFocus;
    bool seen;
};

std::vector<AccessibleCase> AccessibleCases() {
    std::vector<AccessibleCase> cases{
        {"Frame3", L"要发明的产品", ROLE_SYSTEM_GROUPING, false, true},
        {"Text3", L"要发明的产品", ROLE_SYSTEM_TEXT, true, true},
        {"faming", L"笨！快发明", ROLE_SYSTEM_PUSHBUTTON, true, true},
        {"Frame1", L"发明结果：", ROLE_SYSTEM_GROUPING, false, true},
        {"Text2", L"发明结果：", ROLE_SYSTEM_TEXT, true, true},
        {"Frame6", L"组合选择", ROLE_SYSTEM_GROUPING, false, true},
    };
    for (int k = 1; k <= 20; ++k) {
        cases.push_back({"Check" + std::to_string(k), kBoxCaptions[k - 1], ROLE_SYSTEM_CHECKBUTTON,
                         true, true});
    }
    for (int i = 0; i <= 60; ++i) {
        cases.push_back({"Text1(" + std::to_string(i) + ")", L"词槽 " + std::to_wstring(i),
                         ROLE_SYSTEM_TEXT, true, false});
    }
    return cases;
}

class AccessibleTable : public SharedWindowTest,
                        public ::testing::WithParamInterface<AccessibleCase> {};

// What a screen reader is told of each control: the frames are groupings
// named by their captions, Text3 and Text2 bear their frames' captions, the
// button and the boxes their own; the word slots are named, never seen, and
// keep their texts to themselves, their windows too. The focus and a tick
// show as they change.
TEST_P(AccessibleTable, NameRoleAndState) {
    const AccessibleCase& row = GetParam();
    HWND control = Find(std::wstring(row.control.begin(), row.control.end()));
    ASSERT_NE(control, nullptr);
    if (row.role == ROLE_SYSTEM_TEXT) SetWindowTextW(control, L"写进去的字");
    const ComPtr<IAccessible> object = AccessibleOf(control);
    ASSERT_NE(object, nullptr);
    const Told told = TellOf(object.Get());
    EXPECT_EQ(told.name, row.name);
    EXPECT_EQ(told.role, row.role);
    EXPECT_EQ((told.state & STATE_SYSTEM_INVISIBLE) != 0, !row.seen) << std::hex << told.state;
    EXPECT_EQ((told.state & STATE_SYSTEM_OFFSCREEN) != 0, !row.seen) << std::hex << told.state;
    EXPECT_EQ((told.state & STATE_SYSTEM_FOCUSABLE) != 0, row.takesFocus) << std::hex << told.state;
    if (row.role == ROLE_SYSTEM_TEXT) {
        EXPECT_EQ(told.hasValue, row.seen);
        if (row.seen) {
            EXPECT_EQ(told.value, L"写进去的字");
        }
    }
    if (row.takesFocus) {
        SetFocus(control);
        EXPECT_NE(TellOf(object.Get()).state & STATE_SYSTEM_FOCUSED, 0);
    }
    if (row.role == ROLE_SYSTEM_CHECKBUTTON) {
        EXPECT_EQ(told.state & STATE_SYSTEM_CHECKED, 0);
        SendMessageW(control, BM_SETCHECK, BST_CHECKED, 0);
        EXPECT_NE(TellOf(object.Get()).state & STATE_SYSTEM_CHECKED, 0);
    }
    if (!row.seen) {
        const ComPtr<IAccessible> window = AccessibleOf(control, OBJID_WINDOW);
        ASSERT_NE(window, nullptr);
        const Told ofWindow = TellOf(window.Get());
        EXPECT_EQ(ofWindow.name, row.name);
        EXPECT_NE(ofWindow.state & STATE_SYSTEM_INVISIBLE, 0);
        EXPECT_NE(ofWindow.state & STATE_SYSTEM_OFFSCREEN, 0);
        EXPECT_FALSE(ofWindow.hasValue);
    }
    // Still an ordinary control that takes the focus and what is typed.
    EXPECT_TRUE(IsWindowVisible(control));
}

INSTANTIATE_TEST_SUITE_P(Controls, AccessibleTable, ::testing::ValuesIn(AccessibleCases()),
                         [](const auto& info) { return RowName(info.param.control); });

// The tree that a screen reader walks from main, each child window taken as
// the control it holds (as UI Automation takes it): what shows is Text3,
// faming, Text2, the three frames and the twenty boxes, by name; every slot
// is in it, as unseen.
TEST_F(WindowTest, AccessibleTreeHoldsWhatShows) {
    ASSERT_NE(window_->Find(SlotName(0)), nullptr);
    std::vector<std::wstring> shown;
    int unseenSlots = 0;
    std::function<void(IAccessible*)> walk = [&](IAccessible* node) {
        long count = 0;
        ASSERT_EQ(node->get_accChildCount(&count), S_OK);
        std::vector<VARIANT> children(static_cast<std::size_t>(count));
        long got = 0;
        ASSERT_TRUE(SUCCEEDED(AccessibleChildren(node, 0, count, children.data(), &got)));
        for (long i = 0; i < got; ++i) {
            VARIANT& child = children[static_cast<std::size_t>(i)];
            ComPtr<IAccessible> window;
            HWND hwnd = nullptr;
            if (child.vt == VT_DISPATCH &&
                SUCCEEDED(child.pdispVal->QueryInterface(IID_PPV_ARGS(&window))) &&
                SUCCEEDED(WindowFromAccessibleObject(window.Get(), &hwnd))) {
                const ComPtr<IAccessible> control = AccessibleOf(hwnd);
                const Told told = TellOf(control.Get());
                if (Unseen(TellOf(window.Get()).state) || Unseen(told.state)) {
                    if (told.name.starts_with(L"词槽 ")) ++unseenSlots;
                } else {
                    shown.push_back(told.name);
                    if (told.role == ROLE_SYSTEM_GROUPING) walk(control.Get());
                }
            } else {
                ADD_FAILURE() << "child " << i << " is not a window";
            }
            VariantClear(&child);
        }
    };
    walk(AccessibleOf(main_).Get());

    std::vector<std::wstring> expected{L"要发明的产品", L"要发明的产品", L"笨！快发明",
                                       L"发明结果：",   L"发明结果：",   L"组合选择"};
    expected.insert(expected.end(), std::begin(kBoxCaptions), std::end(kBoxCaptions));
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(unseenSlots, 61);
}

// With nothing on the clipboard, a paste changes nothing, by message or by
// Ctrl+V, in every kind of field.
TEST_F(WindowTest, PasteWithEmptyClipboard) {
    PutOnClipboard(main_, nullptr);
    for (const wchar_t* name : {L"Text3", L"Text2", L"Text1(0)"}) {
        TypeInto(name, L"椅子");
        HWND field = Find(name);
        SendMessageW(field, EM_SETSEL, 0, -1);
        SendMessageW(field, WM_PASTE, 0, 0);
        Pump();
        EXPECT_EQ(TextOf(field), L"椅子") << Utf8(name);
        SendMessageW(field, EM_SETSEL, 1, 1);
        Key('V', VK_CONTROL);
        EXPECT_EQ(TextOf(field), L"椅子") << Utf8(name);
    }
    EXPECT_EQ(script_->draws, 0);
}

// A screen reader in another process, as far as Wine lets one be: it
// listens for live-region changes in this process and writes, for each in
// the order raised, the window it came from, and the name and the value of
// its object as it reads them through MSAA, one line apiece. (Reading asks
// this process through COM, whose wait lets the next event in: so the
// events are queued and read from the loop, one after the other.)
struct HeardEvent {
    HWND hwnd;
    LONG object;
    LONG child;
};
std::vector<HeardEvent> heard;

void CALLBACK OnLiveRegionChanged(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD,
                                  DWORD) {
    heard.push_back({hwnd, object, child});
    // The loop's GetMessage takes the event in without returning: this wakes it.
    PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
}

void ReadHeardEvents() {
    static bool reading = false;
    if (reading) return;
    reading = true;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        const HeardEvent event = heard[i];
        std::wstring line = std::to_wstring(reinterpret_cast<std::uintptr_t>(event.hwnd));
        IAccessible* accessible = nullptr;
        VARIANT which;
        VariantInit(&which);
        if (SUCCEEDED(AccessibleObjectFromEvent(event.hwnd, static_cast<DWORD>(event.object),
                                                static_cast<DWORD>(event.child), &accessible,
                                                &which))) {
            const Told told = TellOf(accessible);
            line += L"\t" + told.name + L"\t" + told.value;
            accessible->Release();
        }
        VariantClear(&which);
        std::printf("%s\n", Utf8(line).c_str());
        std::fflush(stdout);
    }
    heard.clear();
    reading = false;
}

int ListenForLiveRegions(DWORD process) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    constexpr DWORD kLiveRegionChanged = 0x8019;
    const HWINEVENTHOOK hook =
        SetWinEventHook(kLiveRegionChanged, kLiveRegionChanged, nullptr, &OnLiveRegionChanged,
                        process, 0, WINEVENT_OUTOFCONTEXT);
    std::printf("%s\n", hook != nullptr ? "ready" : "no hook");
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
        ReadHeardEvents();
    }
    return 0;
}

// That listener, started as this program again; this test's loop keeps
// running while it waits for a line, so that the listener's questions are
// answered.
class LiveRegionListener {
public:
    explicit LiveRegionListener(std::function<void()> pump) : pump_(std::move(pump)) {
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        HANDLE write = nullptr;
        if (!CreatePipe(&read_, &write, &inherit, 0)) return;
        SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring command = L"\"" + std::wstring(self) + L"\" --listen-for-live-regions " +
                               std::to_wstring(GetCurrentProcessId());
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = write;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION process{};
        if (CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                           &startup, &process)) {
            CloseHandle(process.hThread);
            process_ = process.hProcess;
        }
        CloseHandle(write);
    }
    ~LiveRegionListener() {
        if (process_ != nullptr) {
            TerminateProcess(process_, 0);
            WaitForSingleObject(process_, INFINITE);
            CloseHandle(process_);
        }
        if (read_ != nullptr) CloseHandle(read_);
    }
    LiveRegionListener(const LiveRegionListener&) = delete;
    LiveRegionListener& operator=(const LiveRegionListener&) = delete;

    // The next line it writes; empty if none comes within a generous bound.
    std::string NextLine() {
        const ULONGLONG deadline = GetTickCount64() + 30000;
        while (GetTickCount64() < deadline && process_ != nullptr) {
            if (const std::size_t end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();  // a console's line end
                return line;
            }
            DWORD available = 0;
            if (!PeekNamedPipe(read_, nullptr, 0, nullptr, &available, nullptr)) break;
            if (available > 0) {
                std::string chunk(available, '\0');
                DWORD got = 0;
                ReadFile(read_, chunk.data(), available, &got, nullptr);
                buffer_.append(chunk, 0, got);
                continue;
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            pump_();
        }
        return {};
    }

private:
    std::function<void()> pump_;
    HANDLE read_ = nullptr;
    HANDLE process_ = nullptr;
    std::string buffer_;
};

struct AnnounceCase {
    const char* row;
    announce::Newer newer;
};
class Announcement : public WindowTest, public ::testing::WithParamInterface<AnnounceCase> {
protected:
    void TearDown() override {
        WindowTest::TearDown();
        announce::UseForTesting(announce::Newer::All);
    }
};

// After every press, a phrase or an empty result, the result field tells a
// screen reader in another process of its change, the focus staying on
// faming: by a live-region change on the roads that have it, read back as
// the field's name and its new text, and by nothing on Windows 7's. On a
// system with UI Automation's notification (Windows 10 1709 and later) the
// whole road announces the text that way instead, which no listener here
// can hear. Each press is followed by a mark of the test's own, so that
// what the listener has not heard by then it never will.
TEST_P(Announcement, AfterEveryPress) {
    announce::UseForTesting(GetParam().newer);
    // The window of the road's own.
    window_.reset();
    Pump();
    auto generator = std::make_unique<ScriptedGenerator>();
    script_ = generator.get();
    window_ = std::make_unique<MainWindow>(std::move(generator));
    main_ = window_->Handle();
    SetForegroundWindow(main_);
    Pump();

    LiveRegionListener listener([this] { Pump(); });
    ASSERT_EQ(listener.NextLine(), "ready");
    const bool notifies = GetParam().newer == announce::Newer::All &&
                          GetProcAddress(GetModuleHandleW(L"uiautomationcore.dll"),
                                         "UiaRaiseNotificationEvent") != nullptr;
    const bool liveRegion = GetParam().newer != announce::Newer::None && !notifies;
    const std::string text2 = std::to_string(reinterpret_cast<std::uintptr_t>(Find(L"Text2")));
    const std::string mark = std::to_string(reinterpret_cast<std::uintptr_t>(main_));

    TypeInto(L"Text3", L"椅子");
    // A phrase, then, with the box unticked again, an empty result.
    struct Press {
        bool ticked;
        std::wstring result;
    };
    for (const Press& press : {Press{true, L"红色的椅子"}, Press{false, L""}}) {
        SendMessageW(Find(BoxName(7)), BM_SETCHECK, press.ticked ? BST_CHECKED : BST_UNCHECKED, 0);
        script_->values = {Pick(0, 14)};
        SetFocus(Find(L"faming"));
        Key(VK_SPACE);
        EXPECT_EQ(Text(L"Text2"), press.result);
        EXPECT_EQ(FocusName(), L"faming");
        NotifyWinEvent(0x8019, main_, OBJID_WINDOW, CHILDID_SELF);
        std::string line = listener.NextLine();
        // Where the system refuses the notification, the live region speaks.
        const bool fellBack = notifies && line.substr(0, line.find('\t')) == text2;
        if (liveRegion || fellBack) {
            EXPECT_EQ(line, text2 + "\t" + Utf8(L"发明结果：") + "\t" + Utf8(press.result));
            line = listener.NextLine();
        }
        EXPECT_EQ(line.substr(0, line.find('\t')), mark) << "heard: " << line;
        EXPECT_EQ(FocusName(), L"faming");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, Announcement,
    ::testing::Values(AnnounceCase{"AsThisSystemHasIt", announce::Newer::All},
                      AnnounceCase{"LiveRegionAsOnWindows8", announce::Newer::LiveRegion},
                      AnnounceCase{"NothingAsOnWindows7", announce::Newer::None}),
    [](const auto& info) { return std::string(info.param.row); });

struct CloseCase {
    const char* row;
    UINT message;
    WPARAM wParam;
};
class Closing : public WindowTest, public ::testing::WithParamInterface<CloseCase> {};

// Closing ends the message loop at once, with exit code 0, asking nothing.
TEST_P(Closing, EndsTheLoopWithZero) {
    Tick(1);
    TypeInto(L"Text3", L"椅子");
    PostMessageW(main_, GetParam().message, GetParam().wParam, 0);
    // Should the loop not end, this ends it with another code.
    const UINT_PTR failsafe =
        SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(99); });
    const int code = vantrel2::win32::RunMessageLoop(*window_);
    KillTimer(nullptr, failsafe);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(IsWindow(main_));
    EXPECT_EQ(window_->Handle(), nullptr);
    EXPECT_EQ(script_->draws, 0);
}

INSTANTIATE_TEST_SUITE_P(Close, Closing,
                         ::testing::Values(CloseCase{"CloseMessage", WM_CLOSE, 0},
                                           CloseCase{"ControlMenuClose", WM_SYSCOMMAND, SC_CLOSE}),
                         [](const auto& info) { return std::string(info.param.row); });

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--listen-for-live-regions") {
        return ListenForLiveRegions(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
    }
    // The accessibility tests are clients of the window's objects.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
