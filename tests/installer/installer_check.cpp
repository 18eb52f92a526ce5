// What the installer's tests ask of Windows itself, run in the test's prefix:
//
//   installer_check shortcut LNK     the shortcut's target and icon
//   installer_check start LNK        starts the shortcut's target, waits for
//                                    the program's window, closes it and
//                                    waits for the program's end
//   installer_check launch EXE       starts EXE and returns once its window
//                                    shows, leaving it running
//   installer_check close            closes the program's window and waits
//                                    for the program's end
//   installer_check values ROOT      the values of the uninstall entry under
//                                    HKCU or HKLM, one "name=value" a line
//   installer_check hold             prints "held" and runs until released:
//                                    while it runs, Wine's server stays up
//   installer_check release          ends the one that holds
//   installer_check page CAPTION BMP waits for the installer's window, saves
//                                    it as BMP and checks, in the pixels on
//                                    the screen, that its Cancel button,
//                                    取消(C), shows two Chinese glyphs rather
//                                    than boxes or nothing
//
// Output is UTF-8; the exit code is 0 when the step did what it should.
#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "../wide_text.h"

namespace {

constexpr wchar_t kMainClass[] = L"Vantrel2Main";
constexpr wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantrel2";

void Print(std::wstring_view text) { std::printf("%s\n", Utf8(text).c_str()); }

int Fail(std::wstring_view text) {
    std::fprintf(stderr, "%s\n", Utf8(text).c_str());
    return 1;
}

struct Link {
    std::wstring target;
    std::wstring icon;
    int iconIndex = 0;
};

bool ReadLink(const std::wstring& path, Link& link) {
    IShellLinkW* shellLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shellLink)))) {
        return false;
    }
    IPersistFile* file = nullptr;
    bool read = false;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        if (SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
            wchar_t buffer[MAX_PATH]{};
            read = SUCCEEDED(shellLink->GetPath(buffer, MAX_PATH, nullptr, 0));
            link.target = buffer;
            wchar_t icon[MAX_PATH]{};
            shellLink->GetIconLocation(icon, MAX_PATH, &link.iconIndex);
            link.icon = icon;
        }
        file->Release();
    }
    shellLink->Release();
    return read;
}

struct Search {
    DWORD process = 0;  // 0: any process
    HWND found = nullptr;
};

BOOL CALLBACK NoteMainWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    wchar_t name[64]{};
    GetClassNameW(window, name, 64);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (std::wstring_view(name) == kMainClass && IsWindowVisible(window) &&
        (search->process == 0 || search->process == process)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Waits for the program's window to show, as long as the program runs.
HWND WaitForWindow(HANDLE process, DWORD id) {
    Search search{id, nullptr};
    for (;;) {
        EnumWindows(NoteMainWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) return search.found;
        if (WaitForSingleObject(process, 50) == WAIT_OBJECT_0) return nullptr;
    }
}

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool Start(const std::wstring& exe, PROCESS_INFORMATION& info) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    std::wstring command = L"\"" + exe + L"\"";
    return CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &info) != 0;
}

// Closes the window as its close button would and waits for the program's
// end; its exit code, or -1.
long CloseAndWait(HWND window) {
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, id);
    if (process == nullptr) return -1;
    PostMessageW(window, WM_CLOSE, 0, 0);
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return static_cast<long>(code);
}

int StartFromShortcut(const std::wstring& lnk) {
    Link link;
    if (!ReadLink(lnk, link)) return Fail(L"cannot read the shortcut " + lnk);
    PROCESS_INFORMATION info{};
    if (!Start(link.target, info)) return Fail(L"cannot start " + link.target);
    HWND window = WaitForWindow(info.hProcess, info.dwProcessId);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    if (window == nullptr) return Fail(L"the program ended without showing its window");
    Print(L"caption=" + TextOf(window));
    const long code = CloseAndWait(window);
    Print(L"exit=" + std::to_wstring(code));
    return code == 0 ? 0 : 1;
}

int Launch(const std::wstring& exe) {
    PROCESS_INFORMATION info{};
    if (!Start(exe, info)) return Fail(L"cannot start " + exe);
    HWND window = WaitForWindow(info.hProcess, info.dwProcessId);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    if (window == nullptr) return Fail(L"the program ended without showing its window");
    return 0;
}

int Close() {
    HWND window = FindWindowW(kMainClass, nullptr);
    if (window == nullptr) return Fail(L"no Vantrel2 window");
    return CloseAndWait(window) == 0 ? 0 : 1;
}

int Values(std::wstring_view root) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root == L"HKLM" ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kUninstallKey, 0,
                      KEY_READ, &key) != ERROR_SUCCESS) {
        return Fail(L"no uninstall entry");
    }
    std::vector<std::wstring> lines;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameSize = 256;
        BYTE data[2048];
        DWORD dataSize = sizeof(data);
        DWORD type = 0;
        if (RegEnumValueW(key, index, name, &nameSize, nullptr, &type, data, &dataSize) !=
            ERROR_SUCCESS) {
            break;
        }
        std::wstring value;
        if (type == REG_SZ || type == REG_EXPAND_SZ) {
            value = L"sz:" + std::wstring(reinterpret_cast<const wchar_t*>(data));
        } else if (type == REG_DWORD) {
            value = L"dword:" + std::to_wstring(*reinterpret_cast<const DWORD*>(data));
        } else {
            value = L"type" + std::to_wstring(type);
        }
        lines.push_back(std::wstring(name) + L"=" + value);
    }
    RegCloseKey(key);
    std::sort(lines.begin(), lines.end());
    for (const std::wstring& line : lines) Print(line);
    return 0;
}

// The pixels of a rectangle of the screen, as 0x00RRGGBB.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<DWORD> data;
    DWORD At(int x, int y) const { return data[static_cast<std::size_t>(y * width + x)]; }
};

Pixels Capture(const RECT& place) {
    Pixels pixels;
    pixels.width = place.right - place.left;
    pixels.height = place.bottom - place.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = pixels.width;
    info.bmiHeader.biHeight = -pixels.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, pixels.width, pixels.height, screen, place.left, place.top, SRCCOPY);
    GdiFlush();
    const auto* begin = static_cast<const DWORD*>(bits);
    pixels.data.assign(begin, begin + pixels.width * pixels.height);
    for (DWORD& pixel : pixels.data) pixel &= 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

bool SaveBmp(const Pixels& pixels, const std::wstring& path) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = pixels.width;
    header.biHeight = -pixels.height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    const DWORD imageSize = static_cast<DWORD>(pixels.data.size() * sizeof(DWORD));
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(header);
    file.bfSize = file.bfOffBits + imageSize;
    FILE* out = _wfopen(path.c_str(), L"wb");
    if (out == nullptr) return false;
    std::fwrite(&file, sizeof(file), 1, out);
    std::fwrite(&header, sizeof(header), 1, out);
    std::fwrite(pixels.data.data(), imageSize, 1, out);
    return std::fclose(out) == 0;
}

int Luminance(DWORD pixel) {
    return static_cast<int>(((pixel >> 16) & 0xFF) * 3 + ((pixel >> 8) & 0xFF) * 6 +
                            (pixel & 0xFF)) /
           10;
}

// The text of a button, inside its 3-D edge, cut into the runs of columns
// that hold ink (pixels much darker than the button's face), each run as
// the bitmap of its ink. Distinct Chinese characters give distinct shapes;
// a face without them draws one box (or nothing) for every character.
std::vector<std::vector<bool>> InkRuns(const Pixels& pixels) {
    constexpr int kEdge = 4;
    const int face = Luminance(pixels.At(pixels.width / 2, kEdge));
    auto ink = [&](int x, int y) { return Luminance(pixels.At(x, y)) < face - 80; };
    std::vector<std::vector<bool>> runs;
    int runStart = -1;
    auto finish = [&](int end) {
        if (runStart < 0) return;
        std::vector<bool> shape;
        for (int y = kEdge; y < pixels.height - kEdge; ++y) {
            bool any = false;
            for (int x = runStart; x < end; ++x) any = any || ink(x, y);
            if (!any && shape.empty()) continue;
            for (int x = runStart; x < end; ++x) shape.push_back(ink(x, y));
        }
        shape.push_back(false);
        shape.insert(shape.end(), static_cast<std::size_t>(end - runStart), true);  // width mark
        runs.push_back(shape);
        runStart = -1;
    };
    for (int x = kEdge; x < pixels.width - kEdge; ++x) {
        bool column = false;
        for (int y = kEdge; y < pixels.height - kEdge; ++y) {
            column = column || ink(x, y);
        }
        if (column && runStart < 0) runStart = x;
        if (!column) finish(x);
    }
    finish(pixels.width - kEdge);
    return runs;
}

BOOL CALLBACK NoteInstaller(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<std::pair<std::wstring, HWND>*>(param);
    if (IsWindowVisible(window) && TextOf(window) == search->first) {
        search->second = window;
        return FALSE;
    }
    return TRUE;
}

bool HasInk(const Pixels& pixels) {
    const auto [darkest, lightest] =
        std::minmax_element(pixels.data.begin(), pixels.data.end(),
                            [](DWORD a, DWORD b) { return Luminance(a) < Luminance(b); });
    return !pixels.data.empty() && Luminance(*lightest) - Luminance(*darkest) > 80;
}

BOOL CALLBACK NoteTitle(HWND window, LPARAM param) {
    wchar_t name[16]{};
    GetClassNameW(window, name, 16);
    if (IsWindowVisible(window) && std::wstring_view(name) == L"Static" &&
        TextOf(window).find(L"Vantrel2") != std::wstring::npos) {
        *reinterpret_cast<HWND*>(param) = window;
        return FALSE;
    }
    return TRUE;
}

int Page(const std::wstring& caption, const std::wstring& bmp) {
    std::pair<std::wstring, HWND> search{caption, nullptr};
    HWND cancel = nullptr;
    for (;;) {
        search.second = nullptr;
        EnumWindows(NoteInstaller, reinterpret_cast<LPARAM>(&search));
        if (search.second != nullptr) cancel = GetDlgItem(search.second, IDCANCEL);
        if (cancel != nullptr && IsWindowVisible(cancel)) break;
        Sleep(50);
    }
    Print(L"cancel=" + TextOf(cancel));
    RECT place{};
    GetWindowRect(cancel, &place);
    // The button is drawn once it shows any ink.
    std::vector<std::vector<bool>> runs;
    while ((runs = InkRuns(Capture(place))).empty()) Sleep(50);
    // The page is drawn once its title, which names the program, shows.
    HWND title = nullptr;
    while (title == nullptr) {
        EnumChildWindows(search.second, NoteTitle, reinterpret_cast<LPARAM>(&title));
        if (title == nullptr) Sleep(50);
    }
    RECT titlePlace{};
    GetWindowRect(title, &titlePlace);
    while (!HasInk(Capture(titlePlace))) Sleep(50);
    RECT whole{};
    GetWindowRect(search.second, &whole);
    if (!SaveBmp(Capture(whole), bmp)) return Fail(L"cannot write " + bmp);
    // "取消(C)": the brackets and the C, and at least one run for each of the
    // two characters, every run of its own shape. Boxes repeat one shape;
    // a face that draws nothing for them leaves the three Latin runs.
    const std::set<std::vector<bool>> shapes(runs.begin(), runs.end());
    Print(L"runs=" + std::to_wstring(runs.size()) + L" shapes=" + std::to_wstring(shapes.size()));
    return runs.size() >= 5 && shapes.size() == runs.size() ? 0 : 1;
}

// Named for the test's prefix alone: each case has a server of its own.
constexpr wchar_t kHoldEvent[] = L"Local\\Vantrel2TestHold";

int Hold() {
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, kHoldEvent);
    if (event == nullptr) return Fail(L"cannot make the event");
    Print(L"held");
    std::fflush(stdout);
    WaitForSingleObject(event, INFINITE);
    CloseHandle(event);
    return 0;
}

int Release() {
    const HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, kHoldEvent);
    if (event == nullptr) return Fail(L"nothing holds");
    const bool set = SetEvent(event);
    CloseHandle(event);
    return set ? 0 : Fail(L"cannot set the event");
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc < 2)
        return Fail(L"usage: installer_check shortcut|start|launch|close|values|hold|release|page ...");
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring_view command = argv[1];
    int status = 2;
    if (command == L"shortcut" && argc == 3) {
        Link link;
        if (ReadLink(argv[2], link)) {
            Print(L"target=" + link.target);
            Print(L"icon=" + link.icon + L"," + std::to_wstring(link.iconIndex));
            status = 0;
        } else {
            status = Fail(L"cannot read the shortcut");
        }
    } else if (command == L"start" && argc == 3) {
        status = StartFromShortcut(argv[2]);
    } else if (command == L"launch" && argc == 3) {
        status = Launch(argv[2]);
    } else if (command == L"close" && argc == 2) {
        status = Close();
    } else if (command == L"values" && argc == 3) {
        status = Values(argv[2]);
    } else if (command == L"hold" && argc == 2) {
        status = Hold();
    } else if (command == L"release" && argc == 2) {
        status = Release();
    } else if (command == L"page" && argc == 4) {
        status = Page(argv[2], argv[3]);
    } else {
        status = Fail(L"unknown command");
    }
    CoUninitialize();
    std::fflush(stdout);
    return status;
}
