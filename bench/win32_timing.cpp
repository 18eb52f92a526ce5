// Timings of the Win32 window that the benchmark library cannot take here:
//
// - start-up: from just before a process is created to the end of its
//   window's first paint, for vantrel2's window and for a bare window
//   showing one line of Chinese, both made by this same program (it starts
//   itself again with --first-paint), taken in turns; medians and their
//   ratio;
// - a press of faming with all twenty boxes ticked, on the real window;
// - a press of faming with box 2 ticked and a product of thousands of
//   characters, from the click until the result is painted: a Chinese
//   product, which wraps between any two characters, and a Latin one with
//   no break opportunity at all.
//
// Usage: win32_timing [starts] [presses] [product lengths...]
// 0 starts or 0 presses leaves that part out; the product lengths are
// 10000 40000 160000 1000000 unless given.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <string_view>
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

void TimeStarts(int starts) {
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

// A product of that many characters, the unit over and over.
std::wstring LongProduct(std::wstring_view unit, std::size_t length) {
    std::wstring product;
    product.reserve(length + unit.size());
    while (product.size() < length) product += unit;
    product.resize(length);
    return product;
}

// Milliseconds from the click to the painted result, the median of three
// presses, or of fewer when they take seconds; -1 when the result is wrong.
double TimeLongPress(vantrel2::win32::MainWindow& window, const std::wstring& product) {
    HWND text2 = window.Find(L"Text2");
    SetWindowTextW(window.Find(L"Text3"), product.c_str());
    Pump();
    std::vector<double> times;
    double total = 0;
    while (times.size() < 3 && total < 5000) {
        const LONGLONG start = Now();
        window.faming_Click();
        RedrawWindow(window.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        times.push_back(Microseconds(Now() - start) / 1000.0);
        total += times.back();
        // The result is a phrase, "的" and the product.
        const int length = GetWindowTextLengthW(text2);
        std::wstring result(static_cast<std::size_t>(length) + 1, L'\0');
        result.resize(static_cast<std::size_t>(GetWindowTextW(text2, result.data(), length + 1)));
        if (result.size() <= product.size() ||
            result.compare(result.size() - product.size(), product.size(), product) != 0) {
            return -1;
        }
        Pump();
    }
    return Median(times);
}

void TimeLongPresses(const std::vector<std::size_t>& lengths) {
    vantrel2::win32::MainWindow window;
    Pump();
    SendMessageW(window.Find(L"Check2"), BM_SETCHECK, BST_CHECKED, 0);
    std::printf("press with box 2 ticked and a long product, click to painted result:\n");
    for (const std::size_t length : lengths) {
        const double chinese = TimeLongPress(window, LongProduct(L"椅子", length));
        const double latin = TimeLongPress(window, LongProduct(L"chair", length));
        std::printf("  %7zu characters: Chinese %9.1f ms, Latin %9.1f ms\n", length, chinese,
                    latin);
        std::fflush(stdout);
    }
}

}  // namespace

// A console program with a plain main: its arguments are ASCII.
int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--first-paint") {
        return FirstPaint(std::string(argv[2]) == "vantrel2" ? L"vantrel2" : L"bare",
                          std::strtoll(argv[3], nullptr, 10));
    }
    const int starts = argc > 1 ? std::max(0, std::atoi(argv[1])) : 41;
    const int presses = argc > 2 ? std::max(0, std::atoi(argv[2])) : 1001;
    std::vector<std::size_t> lengths;
    for (int arg = 3; arg < argc; ++arg) lengths.push_back(std::strtoull(argv[arg], nullptr, 10));
    if (lengths.empty()) lengths = {10000, 40000, 160000, 1000000};

    if (starts > 0) TimeStarts(starts);
    if (presses > 0) {
        const std::vector<double> times = TimePresses(presses);
        std::printf(
            "press with 20 boxes ticked, %d presses: median %.3f ms, 90th percentile %.3f ms\n",
            presses, Median(times), Percentile(times, 0.9));
    }
    TimeLongPresses(lengths);
    return 0;
}
