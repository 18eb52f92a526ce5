#include "main_window.h"

#include <oleacc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "accessibility.h"
#include "announce.h"
#include "chinese_font.h"
#include "dpi.h"
#include "held_fields.h"
#include "wrapped_text.h"

namespace vantrel2::win32 {
namespace {

using namespace layout;

constexpr wchar_t kMainClass[] = L"Vantrel2Main";
constexpr wchar_t kFrameClass[] = L"Vantrel2Frame";
// The icon's name in vantrel2.rc.
constexpr wchar_t kIconResource[] = L"IDI_ICON1";

constexpr DWORD kMainStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kMainExStyle = 0;
// No control paints over one above it.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
constexpr DWORD kEdit = kChild | WS_TABSTOP | ES_LEFT;

// Control ids, for WM_COMMAND and to tell the word slots apart.
constexpr int kFamingId = 1;
constexpr int kFrameId = 10;
constexpr int kTextId = 20;
constexpr int kBoxId = 100;   // + box index 0..19
constexpr int kSlotId = 200;  // + slot 0..60

bool IsEdit(HWND control) {
    const int id = GetDlgCtrlID(control);
    return (id >= kTextId && id < kBoxId) || id >= kSlotId;
}

constexpr COLORREF ToColorRef(Rgb c) { return RGB(c.red, c.green, c.blue); }

std::wstring Wide(std::u16string_view text) { return {text.begin(), text.end()}; }
std::wstring Wide(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

std::wstring TextOf(HWND hwnd) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)), L'\0');
    if (!text.empty()) {
        const int copied = GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()) + 1);
        text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    }
    return text;
}

std::u16string Narrow16(const std::wstring& text) { return {text.begin(), text.end()}; }

void RegisterClasses(HINSTANCE instance, WNDPROC procedure) {
    static const bool registered = [&] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kMainClass;
        RegisterClassExW(&windowClass);
        windowClass.lpszClassName = kFrameClass;
        RegisterClassExW(&windowClass);
        return true;
    }();
    static_cast<void>(registered);
}

}  // namespace

// WindowFields on the controls; HeldFields holds a run's writes. A slot is
// made when the run first reaches it.
class ControlFields final : public HeldFields {
public:
    ControlFields(MainWindow& window, const std::array<HWND, kBoxCount>& boxes, HWND product,
                  HWND result)
        : window_(window), boxes_(boxes), product_(product), result_(result) {}

protected:
    bool BoxTicked(std::size_t box) const override {
        return SendMessageW(boxes_[box], BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    std::u16string ReadProduct() const override { return Narrow16(TextOf(product_)); }
    std::u16string ReadResult() const override { return Narrow16(TextOf(result_)); }
    void WriteResult(std::u16string_view text) override { SetWrappedText(result_, Wide(text)); }
    std::u16string ReadSlot(std::size_t slot) const override {
        return Narrow16(TextOf(window_.Slot(static_cast<int>(slot))));
    }
    void WriteSlot(std::size_t slot, std::u16string_view text) override {
        SetWindowTextW(window_.Slot(static_cast<int>(slot)), Wide(text).c_str());
    }

private:
    MainWindow& window_;
    std::array<HWND, kBoxCount> boxes_;
    HWND product_;
    HWND result_;
};

// A captioned frame that paints its whole face: a plain group box paints
// nothing inside and lets clicks through to what lies beneath it.
class Frame final : public Window {
public:
    explicit Frame(bool navyCaption) : navyCaption_(navyCaption) {}

    HWND Create(HWND parent, const std::wstring& caption, DWORD style, const RECT& place, int id) {
        CreateWindowExW(0, kFrameClass, caption.c_str(), style, place.left, place.top,
                        place.right - place.left, place.bottom - place.top, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                        GetModuleHandleW(nullptr), this);
        return hwnd_;
    }

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
            case WM_SETFONT:
                font_ = reinterpret_cast<HFONT>(wParam);
                if (LOWORD(lParam) != 0) InvalidateRect(hwnd_, nullptr, TRUE);
                return 0;
            case WM_GETFONT:
                return reinterpret_cast<LRESULT>(font_);
            case WM_ERASEBKGND:
                return 1;  // WM_PAINT fills the whole face
            case WM_PAINT: {
                PAINTSTRUCT paint;
                HDC dc = BeginPaint(hwnd_, &paint);
                Paint(dc);
                EndPaint(hwnd_, &paint);
                return 0;
            }
            case WM_PRINTCLIENT:
                Paint(reinterpret_cast<HDC>(wParam));
                return 0;
            // Nothing beneath a frame is reached through it.
            case WM_NCHITTEST:
                return HTCLIENT;
            case WM_GETOBJECT:
                if (const LRESULT answer =
                        AnswerGetObject(hwnd_, wParam, lParam,
                                        {TextOf(hwnd_), ROLE_SYSTEM_GROUPING, false, true})) {
                    return answer;
                }
                return Default(message, wParam, lParam);
            // The controls inside report to the window, as if they were its own.
            case WM_COMMAND:
            case WM_CTLCOLORSTATIC:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORBTN:
                return SendMessageW(GetParent(hwnd_), message, wParam, lParam);
            default:
                return Default(message, wParam, lParam);
        }
    }

    void Paint(HDC dc) const {
        RECT face;
        GetClientRect(hwnd_, &face);
        SetDCBrushColor(dc, ToColorRef(kBackground));
        const auto brush = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
        FillRect(dc, &face, brush);
        if (font_ == nullptr) return;

        const Selected font(dc, font_);
        TEXTMETRICW metrics;
        GetTextMetricsW(dc, &metrics);
        RECT border = face;
        border.top = metrics.tmHeight / 2;
        DrawEdge(dc, &border, EDGE_ETCHED, BF_RECT);

        const std::wstring caption = TextOf(hwnd_);
        SIZE size;
        GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
        const LONG indent = metrics.tmAveCharWidth;
        const LONG gap = std::max<LONG>(1, metrics.tmAveCharWidth / 4);
        RECT behindCaption{indent - gap, 0, indent + size.cx + gap, metrics.tmHeight};
        FillRect(dc, &behindCaption, brush);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, navyCaption_ ? ToColorRef(kFrameCaption) : GetSysColor(COLOR_BTNTEXT));
        TextOutW(dc, indent, 0, caption.c_str(), static_cast<int>(caption.size()));
    }

    bool navyCaption_;
    HFONT font_ = nullptr;  // the window's frame font
};

LRESULT CALLBACK Window::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* self = nullptr;
    if (message == WM_NCCREATE) {
        self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    const LRESULT result = self->HandleMessage(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
    }
    return result;
}

MainWindow::MainWindow(std::unique_ptr<Generator> generator) : generator_(std::move(generator)) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterClasses(instance, &Window::Procedure);
    background_.reset(CreateSolidBrush(ToColorRef(kBackground)));

    // Made hidden and empty first: its dpi is known only once it exists.
    CreateWindowExW(kMainExStyle, kMainClass, Wide(kWindowCaption).c_str(), kMainStyle, 0, 0, 0, 0,
                    nullptr, nullptr, instance, this);
    dpi_ = dpi::OfWindow(hwnd_);
    MakeFonts();
    LoadIcons();
    CreateControls();

    PlaceCentred(hwnd_, {Pixels(kClientArea.width), Pixels(kClientArea.height)}, kMainStyle,
                 kMainExStyle, dpi_);
    Form_Load();
}

MainWindow::~MainWindow() {
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

int MainWindow::Pixels(int twips) const {
    return MulDiv(twips, static_cast<int>(dpi_), kTwipsPerInch);
}

void MainWindow::MakeFonts() {
    const int frameHeight = static_cast<int>(std::lround(kFrameFont.points * dpi_ / 72.0));
    frameFont_.reset(CreateFontW(-frameHeight, 0, 0, 0, kFrameFont.weight, FALSE, FALSE, FALSE,
                                 static_cast<DWORD>(kFrameFont.charset), OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                 Wide(kFrameFont.face).c_str()));
    messageFont_ = MakeChineseMessageFont(dpi_);
}

void MainWindow::LoadIcons() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    auto load = [&](int width, int height) {
        return Icon(static_cast<HICON>(LoadImageW(instance, kIconResource, IMAGE_ICON,
                                                  dpi::SystemMetric(width, dpi_),
                                                  dpi::SystemMetric(height, dpi_), 0)));
    };
    // Set before the old ones go, so the window never holds a freed icon.
    Icon big = load(SM_CXICON, SM_CYICON);
    Icon small = load(SM_CXSMICON, SM_CYSMICON);
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
    bigIcon_ = std::move(big);
    smallIcon_ = std::move(small);
}

HWND MainWindow::AddControl(std::wstring name, const wchar_t* windowClass,
                            std::u16string_view caption, DWORD style, HWND parent, Twips place,
                            bool frameFont, int id) {
    const DWORD exStyle =
        std::wstring_view(windowClass) == L"EDIT" ? static_cast<DWORD>(WS_EX_CLIENTEDGE) : 0;
    HWND hwnd = CreateWindowExW(
        exStyle, windowClass, Wide(caption).c_str(), style, Pixels(place.left), Pixels(place.top),
        Pixels(place.width), Pixels(place.height), parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(hwnd, WM_SETFONT,
                 reinterpret_cast<WPARAM>(frameFont ? frameFont_.get() : messageFont_.get()), 0);
    controls_.push_back({std::move(name), hwnd, place, frameFont});
    return hwnd;
}

void MainWindow::CreateControls() {
    // A new child goes beneath the older ones, so the direct children of main
    // are made topmost first: Frame6, Frame1, faming, Frame3, and later,
    // beneath them, the word slots.
    for (const Control id : kStackingTopmostFirst) {
        const ControlRow& row = Row(id);
        if (row.kind == Kind::PushButton) {
            // BS_PUSHBUTTON: not the default button, so Enter does not press it.
            faming_ =
                AddControl(Wide(row.name), L"BUTTON", row.caption,
                           kChild | WS_TABSTOP | BS_PUSHBUTTON, hwnd_, row.place, false, kFamingId);
            GiveFace(faming_, {Wide(row.caption), ROLE_SYSTEM_PUSHBUTTON, true, true});
            tabOrder_.emplace_back(row.tabIndex, faming_);
            continue;
        }
        auto& frame = frames_.emplace_back(std::make_unique<Frame>(row.navyCaption));
        const RECT place{Pixels(row.place.left), Pixels(row.place.top),
                         Pixels(row.place.left + row.place.width),
                         Pixels(row.place.top + row.place.height)};
        HWND frameHwnd = frame->Create(hwnd_, Wide(row.caption), kChild | WS_CLIPCHILDREN, place,
                                       kFrameId + static_cast<int>(id));
        SendMessageW(frameHwnd, WM_SETFONT, reinterpret_cast<WPARAM>(frameFont_.get()), 0);
        controls_.push_back({Wide(row.name), frameHwnd, row.place, true});

        for (const ControlRow& inner : kControls) {
            if (!inner.inFrame || ContainerOf(inner.id) != id) continue;
            const int textId = kTextId + static_cast<int>(inner.id);
            HWND edit = nullptr;
            if (inner.kind == Kind::MultiLineEdit) {
                // Wraps at its right edge, no scroll bars.
                edit = text2_ = AddControl(Wide(inner.name), L"EDIT", inner.caption,
                                           kEdit | ES_MULTILINE | ES_AUTOVSCROLL, frameHwnd,
                                           inner.place, false, textId);
                UseLocalWordBreaks(text2_);
                announce::MakeLiveRegion(text2_);
            } else {
                edit = text3_ =
                    AddControl(Wide(inner.name), L"EDIT", inner.caption, kEdit | ES_AUTOHSCROLL,
                               frameHwnd, inner.place, false, textId);
            }
            SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
            // Named, as a label beside it would name it, by its frame's caption.
            GiveFace(edit, {Wide(row.caption), ROLE_SYSTEM_TEXT, true, true});
            tabOrder_.emplace_back(inner.tabIndex, edit);
        }
        if (id == Control::Frame6) {
            for (std::size_t k = 0; k < kBoxes.size(); ++k) {
                const BoxRow& box = kBoxes[k];
                boxes_[k] = AddControl(L"Check" + std::to_wstring(k + 1), L"BUTTON", box.caption,
                                       kChild | WS_TABSTOP | BS_AUTOCHECKBOX, frameHwnd,
                                       BoxPlace(box), false, kBoxId + static_cast<int>(k));
                GiveFace(boxes_[k], {Wide(box.caption), ROLE_SYSTEM_CHECKBUTTON, true, true});
                tabOrder_.emplace_back(box.tabIndex, boxes_[k]);
            }
        }
    }
    OrderTabChain();
    focusWhenInactive_ = text3_;
    fields_ = std::make_unique<ControlFields>(*this, boxes_, text3_, text2_);
}

void MainWindow::BuildWordSlotsDownTo(int lowest) {
    if (nextSlot_ < lowest || hwnd_ == nullptr) return;
    for (; nextSlot_ >= lowest; --nextSlot_) {
        const int slot = nextSlot_;
        HWND edit =
            AddControl(L"Text1(" + std::to_wstring(slot) + L")", L"EDIT", u"",
                       kEdit | ES_AUTOHSCROLL, hwnd_, SlotPlace(slot), false, kSlotId + slot);
        SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
        GiveFace(edit, {Wide(kSlotAccessibleName) + std::to_wstring(slot), ROLE_SYSTEM_TEXT, true,
                        false});
        slots_[static_cast<std::size_t>(slot)] = edit;
        tabOrder_.emplace_back(SlotTabIndex(slot), edit);
    }
    OrderTabChain();
}

HWND MainWindow::Slot(int k) {
    BuildWordSlotsDownTo(k);
    return slots_[static_cast<std::size_t>(k)];
}

bool MainWindow::OnIdle() {
    if (!HasIdleWork()) return false;
    // One at a time: input waits for no more than one slot's making.
    BuildWordSlotsDownTo(nextSlot_);
    return nextSlot_ >= 0;
}

void MainWindow::OrderTabChain() {
    std::sort(tabOrder_.begin(), tabOrder_.end());
    tabChain_.clear();
    for (const auto& [index, hwnd] : tabOrder_) tabChain_.push_back(hwnd);
}

void MainWindow::PlaceControls() {
    for (const Placed& control : controls_) {
        MoveWindow(control.hwnd, Pixels(control.place.left), Pixels(control.place.top),
                   Pixels(control.place.width), Pixels(control.place.height), FALSE);
        const HFONT font = control.frameFont ? frameFont_.get() : messageFont_.get();
        SendMessageW(control.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    }
}

HWND MainWindow::Find(std::wstring_view name) const {
    if (name == L"main") return hwnd_;
    for (const Placed& control : controls_) {
        if (control.name == name) return control.hwnd;
    }
    return nullptr;
}

void MainWindow::Form_Load() {
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    SetFocus(text3_);
    SetWindowTextW(text2_, L"");
}

void MainWindow::faming_Click() {
    if (const std::optional<std::u16string> failure = PressInvent(*fields_, *generator_)) {
        // A message box is announced as the system announces any.
        MessageBoxW(hwnd_, Wide(*failure).c_str(), L"Vantrel2", MB_OK | MB_ICONERROR);
        return;
    }
    // The result is told to a screen reader where the focus stays.
    announce::Result(text2_, TextOf(text2_));
}

void MainWindow::Form_Unload() {
    // The only window: the program ends with it, with status 0, asking
    // nothing and saving nothing.
    DestroyWindow(hwnd_);
    PostQuitMessage(0);
}

bool MainWindow::PreTranslateMessage(const MSG& message) {
    if (message.message != WM_KEYDOWN) return false;
    if (message.hwnd != hwnd_ && !IsChild(hwnd_, message.hwnd)) return false;
    switch (message.wParam) {
        case VK_TAB:
            if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
            MoveFocus(GetKeyState(VK_SHIFT) >= 0);
            return true;
        // A one-line edit answers Enter and Escape with a beep; nothing here
        // takes them. Text2 keeps Enter for a new line.
        case VK_RETURN:
            return message.hwnd != text2_;
        case VK_ESCAPE:
            return true;
        default:
            return false;
    }
}

void MainWindow::MoveFocus(bool forward) {
    // The slots made so far are the head of the whole chain: a Tab from the
    // last of them needs the next slot, a step back round to the end needs
    // Text1(0), the last to be made.
    auto at = std::find(tabChain_.begin(), tabChain_.end(), GetFocus());
    if (nextSlot_ >= 0) {
        if (!forward && (at == tabChain_.begin() || at == tabChain_.end())) {
            BuildWordSlotsDownTo(0);
        } else if (forward && at != tabChain_.end() && std::next(at) == tabChain_.end()) {
            BuildWordSlotsDownTo(nextSlot_);
        }
        at = std::find(tabChain_.begin(), tabChain_.end(), GetFocus());
    }
    const auto count = static_cast<std::ptrdiff_t>(tabChain_.size());
    std::ptrdiff_t next = 0;
    if (at != tabChain_.end()) {
        next = (std::distance(tabChain_.begin(), at) + (forward ? 1 : count - 1)) % count;
    } else if (!forward) {
        next = count - 1;
    }
    HWND target = tabChain_[static_cast<std::size_t>(next)];
    SetFocus(target);
    // As a dialog does: the focus shows from the first Tab on, and an edit
    // reached by Tab has its text selected.
    SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    if (IsEdit(target)) SendMessageW(target, EM_SETSEL, 0, -1);
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            return OnCommand(wParam, lParam);
        case WM_CTLCOLORSTATIC:
            return OnColourStatic(reinterpret_cast<HDC>(wParam));
        case WM_CTLCOLOREDIT:
            return OnColourEdit(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_ERASEBKGND:
            OnEraseBackground(reinterpret_cast<HDC>(wParam));
            return 1;
        case WM_DPICHANGED:
            return OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        case WM_ACTIVATE:
            OnActivate(LOWORD(wParam) != WA_INACTIVE);
            return Default(message, wParam, lParam);
        case WM_PAINT:
            painted_ = true;
            return Default(message, wParam, lParam);
        case WM_SETFOCUS:
            if (focusWhenInactive_ != nullptr) SetFocus(focusWhenInactive_);
            return 0;
        case WM_CLOSE:
            Form_Unload();
            return 0;
        case WM_DESTROY:
            announce::ForgetLiveRegion(text2_);
            return Default(message, wParam, lParam);
        default:
            return Default(message, wParam, lParam);
    }
}

LRESULT MainWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kFamingId && HIWORD(wParam) == BN_CLICKED) faming_Click();
    return Default(WM_COMMAND, wParam, lParam);
}

// The boxes: cyan behind their captions, which keep the button-text colour.
LRESULT MainWindow::OnColourStatic(HDC dc) {
    SetBkColor(dc, ToColorRef(kBackground));
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    return reinterpret_cast<LRESULT>(background_.get());
}

// The word slots are black; their text keeps the default black.
LRESULT MainWindow::OnColourEdit(HDC dc, HWND edit) {
    if (GetDlgCtrlID(edit) < kSlotId) {
        return Default(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                       reinterpret_cast<LPARAM>(edit));
    }
    SetBkColor(dc, ToColorRef(kSlotBackground));
    return reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH));
}

LRESULT MainWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
    dpi_ = dpi;
    // The controls let go of the old fonts before they are deleted.
    Font oldFrameFont = std::move(frameFont_);
    Font oldMessageFont = std::move(messageFont_);
    MakeFonts();
    PlaceControls();
    LoadIcons();
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return 0;
}

void MainWindow::OnActivate(bool active) {
    // Keep the focus where it was when the user comes back to the window.
    if (!active) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(hwnd_, focus)) focusWhenInactive_ = focus;
    }
}

void MainWindow::OnEraseBackground(HDC dc) {
    RECT client;
    GetClientRect(hwnd_, &client);
    FillRect(dc, &client, background_.get());
}

void PlaceCentred(HWND window, SIZE client, DWORD style, DWORD exStyle, UINT dpi) {
    const SIZE outer = dpi::OuterSize(client, style, exStyle, dpi);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    int width = outer.cx;
    int height = outer.cy;
    const auto place = [&] {
        SetWindowPos(window, nullptr, work.left + (work.right - work.left - width) / 2,
                     work.top + (work.bottom - work.top - height) / 2, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place();
    // The frame drawn may differ from the one the system computed (Wine 10
    // draws a per-monitor window's frame at the system dpi, whatever the
    // window's): what must come out right is the client area.
    RECT shown;
    GetClientRect(window, &shown);
    if (shown.right != client.cx || shown.bottom != client.cy) {
        width += client.cx - shown.right;
        height += client.cy - shown.bottom;
        place();
    }
}

int RunMessageLoop(MainWindow& window) {
    MSG message{};
    for (;;) {
        // What the window has left to do goes between messages, never ahead
        // of one: a posted message would come before the user's input.
        while (window.HasIdleWork() && !PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            window.OnIdle();
        }
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) break;
        if (window.PreTranslateMessage(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

}  // namespace vantrel2::win32
