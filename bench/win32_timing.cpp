// Timings of the Win32 window that the benchmark library cannot take here:
//
// - start-up, in pairs of fresh processes (this same program, started again
//   with --first-paint), one with vantrel2's window and one with its floor,
//   the same visible controls written by hand with no logic (win32_floor.h),
//   in alternating order: the time from just before the process is created
//   to the end of its window's first paint; the longest that the message
//   loop kept a message waiting after that paint, over at least a second and
//   until the window has made all it makes; and the time from the first
//   paint to a key, typed as the paint ends, shown in the product field.
//   Medians, their ratios and differences;
// - a press of faming with all twenty boxes ticked, on the real window;
// - a press of faming with box 2 ticked and a product of thousands of
//   characters, from the click until the result is painted: a Chinese
//   product, which wraps between any two characters, and a Latin one with
//   no break opportunity at all.
//
// Usage: win32_timing [pairs] [presses] [product lengths...]
// 0 pairs or 0 presses leaves that part out; the product lengths are
// 10000 40000 160000 1000000 unless given.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "main_window.h"
#include "win32_floor.h"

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

// What one start measured, in microseconds.
struct Start {
    double firstPaint = -1;
    double longestStall = -1;  // after the first paint
    double keyShown = -1;      // from the first paint
};

// A message posted to the window's thread every millisecond or so from
// the first paint on, stamped with its time: how long each waits before
// the loop takes it is how long the loop was held.
constexpr UINT kProbe = WM_APP + 100;
// Once the window has made everything and shown the key, the probes go on
// for this long, to see that nothing is left; and both windows are watched
// for at least the second one: on a busy machine the longer watch would
// meet more of the machine's own stalls.
constexpr double kQuietMicroseconds = 100000;
constexpr double kWatchMicroseconds = 1000000;

struct Watch {
    HWND product = nullptr;
    bool (*done)(const void* window) = nullptr;
    const void* window = nullptr;
    LONGLONG painted = 0;
    LONGLONG quietSince = 0;
    Start start;
};
Watch watch;

LRESULT CALLBACK OnGetMessage(int code, WPARAM removed, LPARAM data) {
    const auto* message = reinterpret_cast<const MSG*>(data);
    if (code == HC_ACTION && removed == PM_REMOVE) {
        const LONGLONG now = Now();
        if (message->message == kProbe && message->hwnd == nullptr) {
            watch.start.longestStall =
                std::max(watch.start.longestStall, Microseconds(now - message->lParam));
        }
        if (watch.start.keyShown < 0 && GetWindowTextLengthW(watch.product) > 0 &&
            !GetUpdateRect(watch.product, nullptr, FALSE)) {
            watch.start.keyShown = Microseconds(now - watch.painted);
        }
        if (watch.quietSince == 0 && watch.start.keyShown >= 0 && watch.done(watch.window)) {
            watch.quietSince = now;
        }
        if (watch.quietSince != 0 && Microseconds(now - watch.quietSince) > kQuietMicroseconds &&
            Microseconds(now - watch.painted) > kWatchMicroseconds) {
            PostQuitMessage(0);
        }
    }
    return CallNextHookEx(nullptr, code, removed, data);
}

// After the first paint: a key typed as the user would, the probes, and
// the program's own loop until all is quiet.
template <typename Loop>
void WatchAfterPaint(HWND window, Loop loop) {
    watch.painted = Now();
    // The key goes to the window that is active, as the desktop makes a new
    // window; asked for here, so that it does not depend on when it does.
    SetForegroundWindow(window);
    INPUT key[2] = {};
    key[0].type = key[1].type = INPUT_KEYBOARD;
    key[0].ki.wScan = key[1].ki.wScan = L'椅';
    key[0].ki.dwFlags = KEYEVENTF_UNICODE;
    key[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
    SendInput(2, key, sizeof(INPUT));

    const HHOOK hook =
        SetWindowsHookExW(WH_GETMESSAGE, &OnGetMessage, nullptr, GetCurrentThreadId());
    std::atomic<bool> stop = false;
    const DWORD thread = GetCurrentThreadId();
    std::thread prober([&] {
        while (!stop) {
            PostThreadMessageW(thread, kProbe, 0, static_cast<LPARAM>(Now()));
            Sleep(1);
        }
    });
    loop();
    stop = true;
    prober.join();
    UnhookWindowsHookEx(hook);
}

// The child: builds one window and prints what it measured from the
// parent's start mark.
int FirstPaint(bool vantrel2, LONGLONG start) {
    if (vantrel2) {
        vantrel2::win32::MainWindow window;
        UntilPainted(window.Handle());
        watch.start.firstPaint = Microseconds(Now() - start);
        watch.product = window.Find(L"Text3");
        // The last word slot made: nothing is left to make.
        watch.done = [](const void* w) {
            return static_cast<const vantrel2::win32::MainWindow*>(w)->Find(L"Text1(0)") != nullptr;
        };
        watch.window = &window;
        WatchAfterPaint(window.Handle(), [&] { vantrel2::win32::RunMessageLoop(window); });
    } else {
        vantrel2::bench::FloorWindow window;
        UntilPainted(window.Handle());
        watch.start.firstPaint = Microseconds(Now() - start);
        watch.product = window.ProductField();
        watch.done = [](const void*) { return true; };
        WatchAfterPaint(window.Handle(), [] {
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        });
    }
    std::printf("%.0f %.0f %.0f\n", watch.start.firstPaint, watch.start.longestStall,
                watch.start.keyShown);
    return 0;
}

Start TimeStart(const wchar_t* which) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    Start start;
    if (!CreatePipe(&read, &write, &inherit, 0)) return start;
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const LONGLONG mark = Now();
    std::wstring command =
        L"\"" + std::wstring(self) + L"\" --first-paint " + which + L" " + std::to_wstring(mark);
    const BOOL created = CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(write);
    if (created) {
        std::string output;
        char buffer[256];
        DWORD got = 0;
        while (ReadFile(read, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
            output.append(buffer, got);
        }
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        std::sscanf(output.c_str(), "%lf %lf %lf", &start.firstPaint, &start.longestStall,
                    &start.keyShown);
    }
    CloseHandle(read);
    return start;
}

void PrintQuartiles(const char* what, const std::vector<double>& ratios) {
    std::printf("  %s, quartiles of the pairs: %.3f %.3f %.3f\n", what, Percentile(ratios, 0.25),
                Percentile(ratios, 0.5), Percentile(ratios, 0.75));
}

void TimeStarts(int pairs) {
    // Warm: the system's own start-up costs are paid before timing.
    TimeStart(L"floor");
    TimeStart(L"vantrel2");
    std::vector<Start> vantrel2;
    std::vector<Start> floor;
    for (int pair = 0; pair < pairs; ++pair) {
        if (pair % 2 == 0) {
            vantrel2.push_back(TimeStart(L"vantrel2"));
            floor.push_back(TimeStart(L"floor"));
        } else {
            floor.push_back(TimeStart(L"floor"));
            vantrel2.push_back(TimeStart(L"vantrel2"));
        }
    }
    const auto column = [](const std::vector<Start>& starts, double Start::*field) {
        std::vector<double> values;
        for (const Start& s : starts) values.push_back(s.*field / 1000.0);
        return values;
    };
    std::vector<double> paintRatios;
    std::vector<double> keyDifferences;
    for (int pair = 0; pair < pairs; ++pair) {
        paintRatios.push_back(vantrel2[pair].firstPaint / floor[pair].firstPaint);
        keyDifferences.push_back((vantrel2[pair].keyShown - floor[pair].keyShown) / 1000.0);
    }
    const auto print = [&](const char* what, double Start::*field) {
        const std::vector<double> ours = column(vantrel2, field);
        const std::vector<double> theirs = column(floor, field);
        std::printf("%s, median (largest) of %d: vantrel2 %.1f (%.1f) ms, floor %.1f (%.1f) ms\n",
                    what, pairs, Median(ours), *std::max_element(ours.begin(), ours.end()),
                    Median(theirs), *std::max_element(theirs.begin(), theirs.end()));
    };
    print("start to first paint", &Start::firstPaint);
    std::printf(
        "  start-up ratio vantrel2 / floor: %.3f\n",
        Median(column(vantrel2, &Start::firstPaint)) / Median(column(floor, &Start::firstPaint)));
    PrintQuartiles("ratio", paintRatios);
    print("longest stall of the loop after the first paint", &Start::longestStall);
    print("first paint to a key typed then shown", &Start::keyShown);
    std::printf("  vantrel2 - floor: %.1f ms\n", Median(column(vantrel2, &Start::keyShown)) -
                                                     Median(column(floor, &Start::keyShown)));
    PrintQuartiles("difference (ms)", keyDifferences);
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
        return FirstPaint(std::string(argv[2]) == "vantrel2", std::strtoll(argv[3], nullptr, 10));
    }
    const int pairs = argc > 1 ? std::max(0, std::atoi(argv[1])) : 41;
    const int presses = argc > 2 ? std::max(0, std::atoi(argv[2])) : 1001;
    std::vector<std::size_t> lengths;
    for (int arg = 3; arg < argc; ++arg) lengths.push_back(std::strtoull(argv[arg], nullptr, 10));
    if (lengths.empty()) lengths = {10000, 40000, 160000, 1000000};

    if (pairs > 0) TimeStarts(pairs);
    if (presses > 0) {
        const std::vector<double> times = TimePresses(presses);
        std::printf(
            "press with 20 boxes ticked, %d presses: median %.3f ms, 90th percentile %.3f ms\n",
            presses, Median(times), Percentile(times, 0.9));
    }
    TimeLongPresses(lengths);
    return 0;
}
