#include "win32_floor.h"

#include <cmath>

#include "chinese_font.h"
#include "dpi.h"
#include "main_window.h"

namespace vantrel2::bench {
namespace {

constexpr COLORREF kCyan = RGB(0x00, 0xC0, 0xC0);
constexpr COLORREF kNavy = RGB(0x00, 0x00, 0x80);
constexpr int kNavyCaption = 1;  // the id of a frame whose caption is navy

struct Item {
    const wchar_t* windowClass;
    const wchar_t* caption;
    DWORD style;
    int left, top, width, height;  // twips, in main's client area
    int id;
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kEdit = kChild | WS_TABSTOP | ES_LEFT;
constexpr DWORD kBox = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kGroup = kChild | BS_GROUPBOX;

// What the window shows, written out from its description; a control
// inside a frame is placed at the frame's place plus its own. Each comes
// above the ones made after it, so the frames come last.
constexpr Item kItems[] = {
    {L"EDIT", L"", kEdit | ES_AUTOHSCROLL, 120 + 240, 120 + 480, 855, 375, 0},
    {L"BUTTON", L"笨！快发明", kChild | WS_TABSTOP | BS_PUSHBUTTON, 1440, 600, 1215, 375, 0},
    {L"EDIT", L"", kEdit | ES_MULTILINE | ES_AUTOVSCROLL, 3120 + 240, 120 + 360, 6615, 735, 0},
    {L"BUTTON", L"动物1", kBox, 120 + 240, 1680 + 360, 855, 495, 0},
    {L"BUTTON", L"植物1", kBox, 120 + 1200, 1680 + 360, 855, 495, 0},
    {L"BUTTON", L"自然1", kBox, 120 + 2160, 1680 + 360, 855, 495, 0},
    {L"BUTTON", L"人造1", kBox, 120 + 3120, 1680 + 360, 855, 495, 0},
    {L"BUTTON", L"部位1", kBox, 120 + 4080, 1680 + 360, 855, 495, 0},
    {L"BUTTON", L"动作1", kBox, 120 + 5040, 1680 + 360, 855, 495, 0},
    {L"BUTTON", L"颜色1", kBox, 120 + 6000, 1680 + 360, 855, 495, 0},
    {L"BUTTON", L"味道1", kBox, 120 + 6960, 1680 + 360, 855, 495, 0},
    {L"BUTTON", L"负面1", kBox, 120 + 7920, 1680 + 360, 855, 495, 0},
    {L"BUTTON", L"充入1", kBox, 120 + 8880, 1680 + 360, 855, 495, 0},
    {L"BUTTON", L"动物2", kBox, 120 + 240, 1680 + 1080, 855, 495, 0},
    {L"BUTTON", L"植物2", kBox, 120 + 1200, 1680 + 1080, 855, 495, 0},
    {L"BUTTON", L"自然2", kBox, 120 + 2160, 1680 + 1080, 855, 495, 0},
    {L"BUTTON", L"人造2", kBox, 120 + 3120, 1680 + 1080, 855, 495, 0},
    {L"BUTTON", L"部位2", kBox, 120 + 4080, 1680 + 1080, 855, 495, 0},
    {L"BUTTON", L"动作2", kBox, 120 + 5040, 1680 + 1080, 855, 495, 0},
    {L"BUTTON", L"颜色2", kBox, 120 + 6000, 1680 + 1080, 855, 495, 0},
    {L"BUTTON", L"味道2", kBox, 120 + 6960, 1680 + 1080, 855, 495, 0},
    {L"BUTTON", L"负面2", kBox, 120 + 7920, 1680 + 1080, 855, 495, 0},
    {L"BUTTON", L"充入2", kBox, 120 + 8880, 1680 + 1080, 855, 495, 0},
    {L"BUTTON", L"要发明的产品", kGroup, 120, 120, 2775, 1335, 0},
    {L"BUTTON", L"发明结果：", kGroup, 3120, 120, 7095, 1335, kNavyCaption},
    {L"BUTTON", L"组合选择", kGroup, 120, 1680, 10125, 1815, kNavyCaption},
};

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CTLCOLORSTATIC: {
            const auto dc = reinterpret_cast<HDC>(wParam);
            const bool navy = GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kNavyCaption;
            SetBkColor(dc, kCyan);
            SetTextColor(dc, navy ? kNavy : GetSysColor(COLOR_BTNTEXT));
            SetDCBrushColor(dc, kCyan);
            return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
        }
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

FloorWindow::FloorWindow() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &Procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = CreateSolidBrush(kCyan);
    windowClass.lpszClassName = L"Vantrel2Floor";
    RegisterClassExW(&windowClass);
    constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    hwnd_ = CreateWindowExW(0, windowClass.lpszClassName, L"Vantrel2-Korimbo配套软件-Zelvik",
                            kStyle, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    const UINT dpi = win32::dpi::OfWindow(hwnd_);
    const auto pixels = [&](int twips) { return MulDiv(twips, static_cast<int>(dpi), 1440); };
    frameFont_.reset(CreateFontW(-static_cast<int>(std::lround(10.5 * dpi / 72.0)), 0, 0, 0,
                                 FW_BOLD, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                 L"宋体"));
    font_ = win32::MakeChineseMessageFont(dpi);
    for (const Item& item : kItems) {
        const DWORD exStyle = item.windowClass[0] == L'E' ? WS_EX_CLIENTEDGE : 0;
        HWND control = CreateWindowExW(
            exStyle, item.windowClass, item.caption, item.style, pixels(item.left),
            pixels(item.top), pixels(item.width), pixels(item.height), hwnd_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), instance, nullptr);
        const bool frame = (item.style & BS_TYPEMASK) == BS_GROUPBOX;
        SendMessageW(control, WM_SETFONT,
                     reinterpret_cast<WPARAM>(frame ? frameFont_.get() : font_.get()), 0);
        if (product_ == nullptr) product_ = control;
    }
    win32::PlaceCentred(hwnd_, {pixels(10350), pixels(3660)}, kStyle, 0, dpi);
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    SetFocus(product_);
}

FloorWindow::~FloorWindow() {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

}  // namespace vantrel2::bench
