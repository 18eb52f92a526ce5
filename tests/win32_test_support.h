// What the Win32 window's test programs share: texts between UTF-8 and the
// system's UTF-16, the clipboard, and keys and clicks given to the window as
// a person gives them. Each program runs its own message loop (`pump`).
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>

namespace vantrel2::win32_testing {

inline std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

inline std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                        nullptr, nullptr);
    return utf8;
}

inline std::wstring TextOf(HWND hwnd) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

inline std::wstring ClassOf(HWND hwnd) {
    wchar_t name[32] = {};
    GetClassNameW(hwnd, name, 32);
    return name;
}

// The clipboard holding a text, or nothing at all (null).
inline void PutOnClipboard(HWND owner, const std::wstring* text) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    if (text != nullptr) {
        const std::size_t bytes = (text->size() + 1) * sizeof(wchar_t);
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
        std::copy_n(text->c_str(), text->size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
        GlobalUnlock(memory);
        SetClipboardData(CF_UNICODETEXT, memory);  // the clipboard owns it now
    }
    CloseClipboard();
}

struct KeyStroke {
    UINT key;
    UINT modifier = 0;  // VK_SHIFT, VK_CONTROL or VK_MENU, held around the key
    bool extended = false;
};

// A key pressed and released on the control with the focus, its modifier
// held, through the message loop's path (the loop's own translation of
// dialog keys included). The window may be gone after the press.
inline void Key(const KeyStroke& stroke, const std::function<void()>& pump) {
    BYTE state[256];
    GetKeyboardState(state);
    BYTE held[256];
    std::copy(std::begin(state), std::end(state), std::begin(held));
    if (stroke.modifier != 0) held[stroke.modifier] = 0x80;
    SetKeyboardState(held);
    LPARAM flags = static_cast<LPARAM>(MapVirtualKeyW(stroke.key, MAPVK_VK_TO_VSC)) << 16 | 1;
    if (stroke.extended) flags |= LPARAM{1} << 24;
    const bool alt = stroke.modifier == VK_MENU;
    if (alt) flags |= LPARAM{1} << 29;
    HWND target = GetFocus();
    PostMessageW(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, stroke.key, flags);
    pump();
    if (GetFocus() != nullptr) {
        PostMessageW(GetFocus(), alt ? WM_SYSKEYUP : WM_KEYUP, stroke.key,
                     flags | (LPARAM{3} << 30));
        pump();
    }
    SetKeyboardState(state);
}

// A click through the system's input at a point of a window's client area.
// The input comes back through the system's queue, late on a busy machine:
// the click is over once this thread has taken its button-up message, which
// a mouse hook of the thread's own sees.
inline void Click(HWND window, POINT p, const std::function<void()>& pump) {
    ClientToScreen(window, &p);
    SetCursorPos(p.x, p.y);
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    static int released;
    const int before = released;
    HHOOK hook = SetWindowsHookExW(
        WH_MOUSE,
        [](int code, WPARAM message, LPARAM data) -> LRESULT {
            if (code == HC_ACTION && message == WM_LBUTTONUP) ++released;
            return CallNextHookEx(nullptr, code, message, data);
        },
        nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    SendInput(2, inputs, sizeof(INPUT));
    const ULONGLONG deadline = GetTickCount64() + 30000;
    while (released == before && GetTickCount64() < deadline) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        pump();
    }
    UnhookWindowsHookEx(hook);
    EXPECT_NE(released, before) << "the click never arrived";
    pump();
}

}  // namespace vantrel2::win32_testing
