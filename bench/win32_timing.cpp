// Timings of the Win32 window that the benchmark library cannot take here:
//
// - start-up: from just before a process is created to the end of its
//   window's first paint, for vantrel2's window and for a bare window
//   showing one line of Chinese, both made by this same program (it starts
//   itself again with --first-paint), taken in turns; medians and their
//   ratio;
// - a press of faming with all twenty boxes ticked, on the real window.
//
// Usage: win32_timing [starts] [presses]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "chinese_font.h"
#include "dpi.h"
#include "main_window.h"

namespace {

double Microseconds(LONGLONG ticks) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(ticks) * 1e6 / static_cast<double>(frequency.QuadPart);
}

LONGLONG Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// The bare window: the same caption, frame, size and place as main, and one
// line of Chinese in the message font. (Wine sets a title of Chinese on the
// X window at a cost of its own, which is the program's, not its window's.)
class BareWindow {
public:
    BareWindow() {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = &BareWindow::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
        windowClass.lpszClassName = L"Vantrel2Bare";
        RegisterClassExW(&windowClass);
        hwnd_ = CreateWindowExW(0, windowClass.lpszClassName, L"Vantrel2-Korimbo配套软件-Zelvik",
                                WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
        const UINT dpi = vantrel2::win32::dpi::OfWindow(hwnd_);
        font_ = vantrel2::win32::MakeChineseMessageFont(dpi);
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(font_.get()));
        // Placed as main places itself.
        vantrel2::win32::PlaceCentred(
            hwnd_,
            {MulDiv(10350, static_cast<int>(dpi), 1440), MulDiv(3660, static_cast<int>(dpi), 1440)},
            WS_OVERLAPPEDWINDOW, 0, dpi);
        ShowWindow(hwnd_, SW_SHOWNORMAL);
    }
    ~BareWindow() { DestroyWindow(hwnd_); }
    BareWindow(const BareWindow&) = delete;
    BareWindow& operator=(const BareWindow&) = delete;

    HWND Handle() const { return hwnd_; }

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wParam, lParam);
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        const auto font = reinterpret_cast<HFONT>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        {
            const vantrel2::win32::Selected selected(dc, font);
            static constexpr wchar_t kLine[] = L"老虎形红色的椅子";
            TextOutW(dc, 8, 8, kLine, static_cast<int>(std::wcslen(kLine)));
        }
        EndPaint(hwnd, &paint);
        return 0;
    }

    HWND hwnd_ = nullptr;
    vantrel2::win32::Font font_;
};

// Runs the loop until the window's first paint and every paint it queued
// behind it are done.
void UntilPainted(HWND window) {
    MSG message;
    bool painted = false;
    while (!painted && GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
        painted = message.message == WM_PAINT && message.hwnd == window;
    }
    while (PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
        DispatchMessageW(&message);
    }
    GdiFlush();
}

// The child: builds one window, and exits with the microseconds from the
// parent's start mark to the end of the first paint.
int FirstPaint(const std::wstring& which, LONGLONG start) {
    if (which == L"vantrel2") {
        vantrel2::win32::MainWindow window;
        UntilPainted(window.Handle());
    } else {
        BareWindow window;
        UntilPainted(window.Handle());
    }
    return static_cast<int>(Microseconds(Now() - start));
}

double TimeStart(const wchar_t* which) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const LONGLONG start = Now();
    std::wstring command =
        L"\"" + std::wstring(self) + L"\" --first-paint " + which + L" " + std::to_wstring(start);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return -1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<double>(code) / 1000.0;
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

std::vector<double> TimePresses(int presses) {
    vantrel2::win32::MainWindow window;
    Pump();
    for (int k = 1; k <= vantrel2::kBoxCount; ++k) {
        SendMessageW(window.Find(L"Check" + std::to_wstring(k)), BM_SETCHECK, BST_CHECKED, 0);
    }
    SetWindowTextW(window.Find(L"Text3"), L"椅子");
    std::vector<double> times;
    for (int press = -10; press < presses; ++press) {
        const LONGLONG start = Now();
        window.faming_Click();
        const double ms = Microseconds(Now() - start) / 1000.0;
        if (press >= 0) times.push_back(ms);
        Pump();
    }
    return times;
}

}  // namespace

// A console program with a plain main: its arguments are ASCII.
int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--first-paint") {
        return FirstPaint(std::string(argv[2]) == "vantrel2" ? L"vantrel2" : L"bare",
                          std::strtoll(argv[3], nullptr, 10));
    }
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 41;
    const int presses = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1001;

    // Warm: the system's own start-up costs are paid before timing.
    TimeStart(L"bare");
    TimeStart(L"vantrel2");
    std::vector<double> vantrel2;
    std::vector<double> bare;
    for (int run = 0; run < starts; ++run) {
        vantrel2.push_back(TimeStart(L"vantrel2"));
        bare.push_back(TimeStart(L"bare"));
    }
    const double vantrel2Median = Median(vantrel2);
    const double bareMedian = Median(bare);
    std::printf("start to first paint, median of %d: vantrel2 %.1f ms, bare window %.1f ms\n",
                starts, vantrel2Median, bareMedian);
    std::printf("start-up ratio vantrel2 / bare: %.3f\n", vantrel2Median / bareMedian);

    const std::vector<double> times = TimePresses(presses);
    std::printf("press with 20 boxes ticked, %d presses: median %.3f ms, 90th percentile %.3f ms\n",
                presses, Median(times), Percentile(times, 0.9));
    return 0;
}
