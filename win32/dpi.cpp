#include "dpi.h"

namespace vantrel2::win32::dpi {
namespace {

// The functions of later Windows, typed as their headers declare them (the
// Windows 7 floor of the build hides those declarations).
using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using SystemParametersInfoForDpiFunction = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

struct Functions {
    // Windows 10 1607
    GetDpiForWindowFunction getDpiForWindow = nullptr;
    AdjustWindowRectExForDpiFunction adjustWindowRectExForDpi = nullptr;
    SystemParametersInfoForDpiFunction systemParametersInfoForDpi = nullptr;
    GetSystemMetricsForDpiFunction getSystemMetricsForDpi = nullptr;
    // Windows 8.1
    GetDpiForMonitorFunction getDpiForMonitor = nullptr;
};

template <typename Function>
Function Find(HMODULE module, const char* name) {
    if (module == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const Functions& Resolved() {
    static const Functions functions = [] {
        Functions found;
        const HMODULE user32 = GetModuleHandleW(L"user32.dll");
        found.getDpiForWindow = Find<GetDpiForWindowFunction>(user32, "GetDpiForWindow");
        found.adjustWindowRectExForDpi =
            Find<AdjustWindowRectExForDpiFunction>(user32, "AdjustWindowRectExForDpi");
        found.systemParametersInfoForDpi =
            Find<SystemParametersInfoForDpiFunction>(user32, "SystemParametersInfoForDpi");
        found.getSystemMetricsForDpi =
            Find<GetSystemMetricsForDpiFunction>(user32, "GetSystemMetricsForDpi");
        // shcore is there from Windows 8.1 on, and is taken from System32
        // alone. It stays loaded for as long as the program runs.
        const HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        found.getDpiForMonitor = Find<GetDpiForMonitorFunction>(shcore, "GetDpiForMonitor");
        return found;
    }();
    return functions;
}

Newer used = Newer::All;

Functions Active() {
    Functions active = Resolved();
    if (used != Newer::All) {
        const GetDpiForMonitorFunction monitor = active.getDpiForMonitor;
        active = Functions{};
        if (used == Newer::MonitorDpi) active.getDpiForMonitor = monitor;
    }
    return active;
}

}  // namespace

UINT OfWindow(HWND window) {
    const Functions functions = Active();
    if (functions.getDpiForWindow != nullptr) {
        if (const UINT dpi = functions.getDpiForWindow(window); dpi != 0) return dpi;
    }
    if (functions.getDpiForMonitor != nullptr) {
        UINT x = 0;
        UINT y = 0;
        const HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
        if (SUCCEEDED(functions.getDpiForMonitor(monitor, kEffectiveDpi, &x, &y)) && y != 0) {
            return y;
        }
    }
    return OfSystem();
}

UINT OfSystem() {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

SIZE OuterSize(SIZE client, DWORD style, DWORD exStyle, UINT dpi) {
    RECT outer{0, 0, client.cx, client.cy};
    if (const auto adjust = Active().adjustWindowRectExForDpi) {
        adjust(&outer, style, FALSE, exStyle, dpi);
    } else {
        // Before per-monitor v2 the system draws the frame at the system dpi
        // whatever the window's.
        AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    }
    return {outer.right - outer.left, outer.bottom - outer.top};
}

LOGFONTW MessageFont(UINT dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (const auto parameters = Active().systemParametersInfoForDpi) {
        parameters(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi);
    } else {
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
        metrics.lfMessageFont.lfHeight =
            MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi),
                   static_cast<int>(OfSystem()));
    }
    return metrics.lfMessageFont;
}

int SystemMetric(int index, UINT dpi) {
    if (const auto metric = Active().getSystemMetricsForDpi) return metric(index, dpi);
    return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(OfSystem()));
}

void UseForTesting(Newer newer) { used = newer; }

}  // namespace vantrel2::win32::dpi
